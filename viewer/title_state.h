#pragma once
// What the viewer's title bar says, and how often it may change; no window. The title tells why
// the list stopped growing, that the hook did not start, or, in that rank, how many rows the
// user's filters leave shown and how many reported windows were gone before they could be read. A
// flood of lost reports must not redraw the title bar for each of them: a new count is shown at
// most once per interval.
#include <windows.h>

#include <cstddef>
#include <cstdint>

class TitleState {
public:
    static constexpr std::size_t kMaxChars = 96; // with the NUL
    static constexpr DWORD kIntervalMs = 100;

    void SetListFull() { listFull_ = true; }
    void SetNotStarted(bool notStarted) { notStarted_ = notStarted; }
    bool NotStarted() const { return notStarted_; }
    void AddGone(std::uint64_t reports) { gone_ += reports; }
    // `shown` of the `counted` rows the filters choose from are shown; said while fewer are.
    void SetShown(std::size_t shown, std::size_t counted) {
        shown_ = shown;
        counted_ = counted;
    }
    // Digits are grouped in threes by `separator` (the user's, e.g. ','); none when it is 0.
    void SetThousandsSeparator(wchar_t separator) { separator_ = separator; }

    // The title as it reads now.
    void Compose(wchar_t (&out)[kMaxChars]) const;
    // The title was shown at `nowMs` (GetTickCount's clock).
    void Shown(DWORD nowMs);
    // A count came since the title was last shown.
    bool Behind() const {
        return shownGone_ != gone_ || shownShown_ != shown_ || shownCounted_ != counted_;
    }
    // How long a change must wait at `nowMs` before it may be shown; 0 when it may be now.
    DWORD WaitBeforeShowing(DWORD nowMs) const;

private:
    bool listFull_ = false;
    bool notStarted_ = false; // the last start failed, and no stop came since
    std::uint64_t gone_ = 0;  // reports of windows that could no longer be read
    std::uint64_t shownGone_ = 0;
    std::size_t shown_ = 0;
    std::size_t counted_ = 0;
    std::size_t shownShown_ = 0; // as the title last showed them
    std::size_t shownCounted_ = 0;
    wchar_t separator_ = L',';
    DWORD shownMs_ = 0;
    bool everShown_ = false;
};
