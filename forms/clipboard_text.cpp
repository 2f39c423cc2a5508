#include "forms/clipboard_text.h"

#include <algorithm>

namespace forms {

namespace {

// Cells are written in place, then their tabs and line breaks made spaces.
constexpr std::size_t kMaxCellChars = 1024;

std::size_t TextLength(std::size_t lines, int columns, const TCellWriter &cell) {
    std::size_t length = 0;
    for (std::size_t line = 0; line < lines; ++line) {
        for (int column = 0; column < columns; ++column)
            length += std::min(cell(line, column, nullptr, 0), kMaxCellChars) + 1; // tab or CR
        length += 1;                                                               // LF
    }
    return length;
}

void WriteText(std::size_t lines, int columns, const TCellWriter &cell, wchar_t *out) {
    for (std::size_t line = 0; line < lines; ++line) {
        for (int column = 0; column < columns; ++column) {
            const std::size_t written = cell(line, column, out, kMaxCellChars);
            for (std::size_t i = 0; i < written; ++i) {
                if (out[i] == L'\t' || out[i] == L'\r' || out[i] == L'\n')
                    out[i] = L' ';
            }
            out += written;
            *out++ = column + 1 < columns ? L'\t' : L'\r';
        }
        *out++ = L'\n';
    }
    *out = L'\0';
}

} // namespace

bool CopyLinesToClipboard(HWND owner, std::size_t lines, int columns, const TCellWriter &cell) {
    if (columns <= 0)
        return false;
    const std::size_t length = TextLength(lines, columns, cell);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (length + 1) * sizeof(wchar_t));
    if (memory == nullptr)
        return false;
    auto *text = static_cast<wchar_t *>(GlobalLock(memory));
    if (text == nullptr) {
        GlobalFree(memory);
        return false;
    }
    WriteText(lines, columns, cell, text);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    // Once placed, the memory is the system's.
    if (!placed)
        GlobalFree(memory);
    return placed;
}

} // namespace forms
