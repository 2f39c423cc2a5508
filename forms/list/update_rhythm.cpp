#include "forms/list/update_rhythm.h"

#include <algorithm>
#include <utility>

namespace forms {

namespace {

constexpr double kQuietWaitMs = 24;
constexpr double kQuietSpellMs = 50;
constexpr double kDrawingShare = 0.1;
constexpr double kShortestBusyIntervalMs = 25;
constexpr double kLongestBusyIntervalMs = 45;
constexpr std::uint32_t kBehindMs = 250;
constexpr double kBehindIntervalMs = 250;
constexpr double kFloodSpellMs = 5000;
constexpr double kFloodQuietMs = 250; // rows that come in batches are one flood
constexpr double kStretchMs = 500;
constexpr double kFloodRowsASecond = 250;

} // namespace

void UpdateRhythm::Late(std::uint32_t queuedMs, std::optional<std::uint32_t> elsewhereMs) {
    behind_ = queuedMs >= kBehindMs;
    readElsewhere_ = elsewhereMs.has_value();
    behindElsewhere_ = elsewhereMs.value_or(0) >= kBehindMs;
    elsewhereCaughtUp_ = false;
}

bool UpdateRhythm::RowAdded(double nowMs) {
    CountForFlood(nowMs);
    return Changed(nowMs);
}

bool UpdateRhythm::Changed(double nowMs) {
    const double sinceLastMs = nowMs - lastChangeMs_;
    const bool afterQuietSpell = sinceLastMs >= kQuietSpellMs;
    lastChangeMs_ = nowMs;
    if (pending_)
        return false;
    pending_ = true;
    pendingSinceMs_ = nowMs;
    afterQuietSpell_ = afterQuietSpell;
    return true;
}

void UpdateRhythm::CountForFlood(double nowMs) {
    const double sinceLastMs = nowMs - std::exchange(lastRowMs_, nowMs);
    if (sinceLastMs >= kFloodQuietMs) {
        floodStartMs_ = stretchStartMs_ = nowMs;
        stretchRows_ = 0;
    } else if (const double lastedMs = nowMs - stretchStartMs_; lastedMs >= kStretchMs) {
        flooded_ = stretchRows_ >= kFloodRowsASecond * lastedMs / 1000;
        stretchStartMs_ = nowMs;
        stretchRows_ = 0;
    }
    ++stretchRows_;
}

bool UpdateRhythm::Flooded() const {
    return flooded_ && lastRowMs_ - floodStartMs_ >= kFloodSpellMs;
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
    if ((behind_ && !queueRead) || BehindElsewhere() ||
        (Flooded() && (readElsewhere_ ? !elsewhereCaughtUp_ : !queueRead)))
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
