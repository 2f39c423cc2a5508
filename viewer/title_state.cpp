#include "viewer/title_state.h"

#include "viewer/optional_columns.h"

#include <cwchar>

namespace {

constexpr wchar_t kCaption[] = L"Form1";
// Short enough for the title bar at the form's first width.
constexpr wchar_t kListFullCaption[] = L"Form1 - list full";
constexpr wchar_t kNotStartedCaption[] = L"Form1 - not started: hook in use";
constexpr wchar_t kGone[] = L" gone before read";

} // namespace

void TitleState::Compose(wchar_t (&out)[kMaxChars]) const {
    if (listFull_ || notStarted_ || gone_ == 0) {
        std::wcscpy(out, listFull_     ? kListFullCaption
                         : notStarted_ ? kNotStartedCaption
                                       : kCaption);
        return;
    }
    std::wcscpy(out, kCaption);
    std::size_t length = std::wcslen(out);
    out[length++] = L' ';
    out[length++] = L'-';
    out[length++] = L' ';
    // At most 20 digits: the text fits with room to spare.
    length += FormatNumber(gone_, 10, 1, out + length);
    std::wcscpy(out + length, kGone);
}

void TitleState::Shown(DWORD nowMs) {
    shownGone_ = gone_;
    shownMs_ = nowMs;
    everShown_ = true;
}

DWORD TitleState::WaitBeforeShowing(DWORD nowMs) const {
    if (!everShown_)
        return 0;
    const DWORD since = nowMs - shownMs_; // the tick count wraps every 49.7 days
    return since >= kIntervalMs ? 0 : kIntervalMs - since;
}
