#include "forms/update_rhythm.h"

#include <algorithm>

namespace forms {

namespace {

constexpr double kQuietWaitMs = 24;
constexpr double kQuietSpellMs = 50;
constexpr double kDrawingShare = 0.1;
constexpr double kShortestBusyIntervalMs = 25;
constexpr double kLongestBusyIntervalMs = 80;
constexpr std::uint32_t kBehindMs = 250;
constexpr double kBehindIntervalMs = 250;
constexpr double kFloodSpellMs = 1000;
constexpr double kStretchMs = 500;
constexpr int kFloodRowsAStretch = 250; // 500 a second

} // namespace

void UpdateRhythm::Late(std::uint32_t queuedMs, std::uint32_t elsewhereMs) {
    behind_ = queuedMs >= kBehindMs;
    behindElsewhere_ = elsewhereMs >= kBehindMs;
}

bool UpdateRhythm::Changed(double nowMs) {
    const bool afterQuietSpell = nowMs - lastChangeMs_ >= kQuietSpellMs;
    lastChangeMs_ = nowMs;
    CountForFlood(nowMs, afterQuietSpell);
    if (pending_)
        return false;
    pending_ = true;
    pendingSinceMs_ = nowMs;
    afterQuietSpell_ = afterQuietSpell;
    return true;
}

void UpdateRhythm::CountForFlood(double nowMs, bool afterQuietSpell) {
    if (afterQuietSpell) {
        spellStartMs_ = stretchStartMs_ = nowMs;
        stretchRows_ = 0;
    } else if (nowMs - stretchStartMs_ >= kStretchMs) {
        // Within a spell each row comes within 50 ms of the one before: a stretch ends on time.
        flooded_ = stretchRows_ >= kFloodRowsAStretch;
        stretchStartMs_ = nowMs;
        stretchRows_ = 0;
    }
    ++stretchRows_;
}

bool UpdateRhythm::Flooded() const {
    return flooded_ && lastChangeMs_ - spellStartMs_ >= kFloodSpellMs;
}

void UpdateRhythm::DueNow(double nowMs) {
    pending_ = true;
    pendingSinceMs_ = nowMs - kQuietWaitMs;
    afterQuietSpell_ = true;
}

double UpdateRhythm::DueMs(bool queueRead) const {
    const double quietDue = pendingSinceMs_ + kQuietWaitMs;
    if (afterQuietSpell_)
        return quietDue;
    double interval =
        std::clamp(costMs_ / kDrawingShare, kShortestBusyIntervalMs, kLongestBusyIntervalMs);
    if ((behind_ && !queueRead) || behindElsewhere_ || Flooded())
        interval = std::max(interval, kBehindIntervalMs);
    return std::max(quietDue, lastUpdateMs_ + interval);
}

void UpdateRhythm::Began(double startMs) {
    pending_ = false;
    lastUpdateMs_ = startMs;
}

void UpdateRhythm::Ended(double endMs) {
    // Smoothed: one update in view among many below it does not set the pace alone.
    costMs_ = (costMs_ + (endMs - lastUpdateMs_)) / 2;
}

} // namespace forms
