#include "viewer/optional_columns.h"

#include <algorithm>

std::size_t FormatNumber(std::uint64_t value, unsigned base, std::size_t width, wchar_t *out) {
    wchar_t digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = L"0123456789ABCDEF"[value % base];
        value /= base;
    } while ((value != 0 || count < width) && count < std::size(digits));
    std::reverse_copy(digits, digits + count, out);
    return count;
}

namespace {

std::size_t FormatLocalTime(std::uint64_t utc, wchar_t *out) {
    FILETIME time{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
    SYSTEMTIME universal, local;
    // The zone's rule for that day, not today's: a row read before a change to summer time
    // keeps the time it was read at.
    if (!FileTimeToSystemTime(&time, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return 0;
    std::size_t length = 0;
    length += FormatNumber(local.wHour, 10, 2, out + length);
    out[length++] = L':';
    length += FormatNumber(local.wMinute, 10, 2, out + length);
    out[length++] = L':';
    length += FormatNumber(local.wSecond, 10, 2, out + length);
    out[length++] = L'.';
    length += FormatNumber(local.wMilliseconds, 10, 3, out + length);
    return length;
}

} // namespace

std::size_t FormatCell(int field, const RowFacts &facts, const ProgramNames &programs, wchar_t *out,
                       std::size_t capacity) {
    wchar_t text[32];
    std::size_t length = 0;
    switch (field) {
    case kTimeField:
        length = FormatLocalTime(facts.ReadTime, text);
        break;
    case kProgramField: {
        const wchar_t *name = programs.Name(facts.Program);
        while (name[length] != L'\0')
            ++length;
        if (out != nullptr)
            std::copy_n(name, std::min(length, capacity), out);
        return out != nullptr ? std::min(length, capacity) : length;
    }
    case kProcessField:
        length = facts.ProcessId != 0 ? FormatNumber(facts.ProcessId, 10, 1, text) : 0;
        break;
    case kThreadField:
        length = facts.ThreadId != 0 ? FormatNumber(facts.ThreadId, 10, 1, text) : 0;
        break;
    case kWindowField:
        length = FormatNumber(facts.Window, 16, 8, text);
        break;
    default:
        break;
    }
    if (out == nullptr)
        return length;
    length = std::min(length, capacity);
    std::copy_n(text, length, out);
    return length;
}
