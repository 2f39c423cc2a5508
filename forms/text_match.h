#pragma once
// A text looked for inside other texts, as a Find dialog looks: a part of the text matches, with
// case or without it.
#include <windows.h>

#include <cstddef>
#include <string>

namespace forms {

class TextMatch {
public:
    TextMatch(const wchar_t *text, bool matchCase);

    bool Empty() const { return text_.empty(); }
    // Whether `length` characters at `in` contain the text.
    bool In(const wchar_t *in, std::size_t length) const;

private:
    wchar_t Fold(wchar_t c) const;

    std::wstring text_; // folded, when case does not count
    bool matchCase_;
    const wchar_t *upper_ = nullptr; // each character's upper case, as the platform has it
};

} // namespace forms
