#include "forms/clipboard_text.h"

#include <algorithm>
#include <limits>

namespace forms {

namespace {

// Cells are written in place, then their tabs and line breaks made spaces.
constexpr std::size_t kMaxCellChars = 1024;
// The text and its NUL, in bytes, must fit a size_t.
constexpr std::size_t kMaxTextChars = std::numeric_limits<std::size_t>::max() / sizeof(wchar_t) - 1;

// Grows `total` by `more`; false once it would pass what one allocation can hold.
bool Add(std::size_t &total, std::size_t more) {
    if (more > kMaxTextChars - total)
        return false;
    total += more;
    return true;
}

} // namespace

std::optional<std::size_t> ClipboardTextLength(std::size_t lines, int columns,
                                               const TCellWriter &cell) {
    std::size_t length = 0;
    for (std::size_t line = 0; line < lines; ++line) {
        for (int column = 0; column < columns; ++column) {
            // The cell, then a tab or CR.
            if (!Add(length, std::min(cell(line, column, nullptr, 0), kMaxCellChars) + 1))
                return std::nullopt;
        }
        if (!Add(length, 1)) // LF
            return std::nullopt;
    }
    return length;
}

namespace {

// Writes no more than the `length` characters counted, and a NUL, whatever a cell says now.
void WriteText(std::size_t lines, int columns, const TCellWriter &cell, wchar_t *out,
               std::size_t length) {
    wchar_t *const end = out + length;
    for (std::size_t line = 0; line < lines && out < end; ++line) {
        for (int column = 0; column < columns && out < end; ++column) {
            const auto room = static_cast<std::size_t>(end - out) - 1;
            const std::size_t written =
                std::min(cell(line, column, out, std::min(room, kMaxCellChars)), room);
            for (std::size_t i = 0; i < written; ++i) {
                if (out[i] == L'\t' || out[i] == L'\r' || out[i] == L'\n')
                    out[i] = L' ';
            }
            out += written;
            *out++ = column + 1 < columns ? L'\t' : L'\r';
        }
        if (out < end)
            *out++ = L'\n';
    }
    *out = L'\0';
}

} // namespace

bool CopyLinesToClipboard(HWND owner, std::size_t lines, int columns, const TCellWriter &cell) {
    if (columns <= 0)
        return false;
    const std::optional<std::size_t> length = ClipboardTextLength(lines, columns, cell);
    if (!length)
        return false;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (*length + 1) * sizeof(wchar_t));
    if (memory == nullptr)
        return false;
    auto *text = static_cast<wchar_t *>(GlobalLock(memory));
    if (text == nullptr) {
        GlobalFree(memory);
        return false;
    }
    WriteText(lines, columns, cell, text, *length);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    // The text is made before the clipboard is emptied, so that only the system's own refusal
    // of it can leave the clipboard empty.
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    // Once placed, the memory is the system's.
    if (!placed)
        GlobalFree(memory);
    return placed;
}

} // namespace forms
