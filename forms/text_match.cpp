#include "forms/text_match.h"

#include <memory>

namespace forms {

namespace {

// Every character's upper case, asked of the platform once: asking it for each character of
// 200,000 rows would cost more than the search itself.
const wchar_t *UpperCaseTable() {
    static const std::unique_ptr<wchar_t[]> table = [] {
        constexpr DWORD kChars = 0x10000;
        std::unique_ptr<wchar_t[]> made(new (std::nothrow) wchar_t[kChars]);
        if (made == nullptr)
            return made;
        for (DWORD c = 0; c < kChars; ++c)
            made[c] = static_cast<wchar_t>(c);
        CharUpperBuffW(made.get(), kChars);
        return made;
    }();
    return table.get();
}

} // namespace

TextMatch::TextMatch(const wchar_t *text, bool matchCase)
    : text_(text != nullptr ? text : L""), matchCase_(matchCase) {
    if (!matchCase_) {
        upper_ = UpperCaseTable();
        for (wchar_t &c : text_)
            c = Fold(c);
    }
}

wchar_t TextMatch::Fold(wchar_t c) const {
    if (matchCase_)
        return c;
    if (upper_ != nullptr)
        return upper_[c];
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool TextMatch::In(const wchar_t *in, std::size_t length) const {
    const std::size_t wanted = text_.size();
    if (wanted == 0 || wanted > length)
        return wanted == 0;
    const wchar_t first = text_[0];
    for (std::size_t at = 0; at + wanted <= length; ++at) {
        if (Fold(in[at]) != first)
            continue;
        std::size_t i = 1;
        while (i < wanted && Fold(in[at + i]) == text_[i])
            ++i;
        if (i == wanted)
            return true;
    }
    return false;
}

} // namespace forms
