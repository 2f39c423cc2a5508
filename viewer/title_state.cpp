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

namespace {

// `value` in decimal, grouped in threes by `separator` unless it is 0; the characters written.
std::size_t AppendGrouped(std::uint64_t value, wchar_t separator, wchar_t *out) {
    wchar_t digits[24];
    const std::size_t count = FormatNumber(value, 10, 1, digits);
    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (separator != L'\0' && i > 0 && (count - i) % 3 == 0)
            out[length++] = separator;
        out[length++] = digits[i];
    }
    return length;
}

std::size_t AppendText(const wchar_t *text, wchar_t *out) {
    std::size_t length = 0;
    for (; text[length] != L'\0'; ++length)
        out[length] = text[length];
    return length;
}

} // namespace

void TitleState::Compose(wchar_t (&out)[kMaxChars]) const {
    const bool filtered = shown_ < counted_;
    if (listFull_ || notStarted_ || (gone_ == 0 && !filtered)) {
        std::wcscpy(out, listFull_     ? kListFullCaption
                         : notStarted_ ? kNotStartedCaption
                                       : kCaption);
        return;
    }
    // Both counts fit the title bar at the form's first width: beside the gone count, the
    // filters' count is said in short, its digits not grouped. (Every number fits the buffer: at
    // most 20 digits and 6 separators.)
    std::size_t length = AppendText(kCaption, out);
    length += AppendText(L" - ", out + length);
    if (filtered) {
        const wchar_t separator = gone_ > 0 ? L'\0' : separator_;
        length += AppendGrouped(shown_, separator, out + length);
        length += AppendText(L" of ", out + length);
        length += AppendGrouped(counted_, separator, out + length);
        if (gone_ > 0) {
            length += AppendText(L", ", out + length);
            length += FormatNumber(gone_, 10, 1, out + length);
            length += AppendText(L" gone", out + length);
        } else {
            length += AppendText(L" shown", out + length);
        }
    } else {
        length += FormatNumber(gone_, 10, 1, out + length);
        length += AppendText(kGone, out + length);
    }
    out[length] = L'\0';
}

void TitleState::Shown(DWORD nowMs) {
    shownGone_ = gone_;
    shownShown_ = shown_;
    shownCounted_ = counted_;
    shownMs_ = nowMs;
    everShown_ = true;
}

DWORD TitleState::WaitBeforeShowing(DWORD nowMs) const {
    if (!everShown_)
        return 0;
    const DWORD since = nowMs - shownMs_; // the tick count wraps every 49.7 days
    return since >= kIntervalMs ? 0 : kIntervalMs - since;
}
