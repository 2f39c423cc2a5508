#pragma once
// Rows as the clipboard takes them: Unicode text, one line a row, cells separated by a tab,
// lines ended with CR LF. A tab or line break inside a cell becomes a space, so that a row stays
// one line wherever it is pasted.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace forms {

// Writes cell `column` of line `line` into `out` (room for `capacity` characters) and returns
// its length; with `out` null, only the length.
using TCellWriter =
    std::function<std::size_t(std::size_t line, int column, wchar_t *out, std::size_t capacity)>;

// Puts `lines` lines of `columns` cells on the clipboard for `owner`. False, with the clipboard
// as it was, when the text is too long for memory, there is no memory for it, or the clipboard
// cannot be opened; false with the clipboard empty in the rare case that the system refuses the
// text once the clipboard was opened and emptied.
bool CopyLinesToClipboard(HWND owner, std::size_t lines, int columns, const TCellWriter &cell);

// The characters of that text, without its NUL; nothing when they would not fit in memory.
std::optional<std::size_t> ClipboardTextLength(std::size_t lines, int columns,
                                               const TCellWriter &cell);

} // namespace forms
