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

constexpr std::size_t kTimeChars = 12;

// A zone's offset holds within a quarter of an hour of UTC: zones change their offset on a whole
// or half hour of their own time, and every zone is a whole number of quarter hours off UTC.
constexpr std::uint64_t kQuarterHour = 15ull * 60 * 10'000'000;
// The offset found is used again for this long, so that a change of the zone shows soon.
constexpr DWORD kOffsetKeptMs = 1000;

struct ZoneOffset {
    std::uint64_t quarter = ~0ull;
    std::int64_t offset = 0; // local minus UTC, in file-time units
    DWORD foundMs = 0;
};

// The local time of `utc`, by the zone's rule for that day, not today's: a row read before a
// change to summer time keeps the time it was read at. The rule is asked once per quarter hour
// of UTC: a list of many rows is drawn or copied without asking it for each.
bool ToLocal(std::uint64_t utc, SYSTEMTIME &local) {
    thread_local ZoneOffset known;
    const DWORD nowMs = GetTickCount();
    if (known.quarter != utc / kQuarterHour || nowMs - known.foundMs >= kOffsetKeptMs) {
        FILETIME time{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
        SYSTEMTIME universal;
        FILETIME localTime;
        if (!FileTimeToSystemTime(&time, &universal) ||
            !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) ||
            !SystemTimeToFileTime(&local, &localTime))
            return false;
        const std::uint64_t localValue =
            (static_cast<std::uint64_t>(localTime.dwHighDateTime) << 32) | localTime.dwLowDateTime;
        known = {utc / kQuarterHour, static_cast<std::int64_t>(localValue - utc), nowMs};
        return true;
    }
    const std::uint64_t localValue = utc + static_cast<std::uint64_t>(known.offset);
    const FILETIME localTime{static_cast<DWORD>(localValue), static_cast<DWORD>(localValue >> 32)};
    return FileTimeToSystemTime(&localTime, &local) != FALSE;
}

std::size_t FormatLocalTime(std::uint64_t utc, wchar_t *out) {
    SYSTEMTIME local;
    if (!ToLocal(utc, local))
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
        // Its length is known without the time: hh:mm:ss.mmm.
        if (out == nullptr)
            return kTimeChars;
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
