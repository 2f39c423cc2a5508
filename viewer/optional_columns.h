#pragma once
// The columns a user may add to the list, beside class name and title: when each report was
// read, and whose window it was. None is shown at first; each is chosen from the header's context
// menu and lasts while the program runs.
#include "viewer/program_names.h"

#include <cstddef>
#include <cstdint>

// What the viewer keeps of each row besides its two texts.
struct RowFacts {
    std::uint64_t ReadTime; // a UTC file time
    std::uint32_t Window;   // the handle's value; handles are 32 bits wide on 64-bit Windows too
    DWORD ThreadId;         // 0 with ProcessId when the window was gone by then
    DWORD ProcessId;
    std::uint32_t Program; // in ProgramNames
};

struct OptionalColumn {
    int field;
    const wchar_t *menuText;
    const wchar_t *caption;
    int width;
};

inline constexpr int kTimeField = 2;
inline constexpr int kProgramField = 3;
inline constexpr int kProcessField = 4;
inline constexpr int kThreadField = 5;
inline constexpr int kWindowField = 6;

inline constexpr OptionalColumn kOptionalColumns[] = {
    {kTimeField, L"Time", L" TIME", 90},       {kProgramField, L"Program", L" PROGRAM", 100},
    {kProcessField, L"PID", L" PID", 50},      {kThreadField, L"Thread", L" THREAD", 55},
    {kWindowField, L"Window", L" WINDOW", 75},
};

// Digits of `value` in base `base` (at most 16), at least `width` of them and at most 24; their
// count. No NUL is written.
std::size_t FormatNumber(std::uint64_t value, unsigned base, std::size_t width, wchar_t *out);

// The text of `field` for a row, at most `capacity` characters into `out`; its length, and with
// `out` null no less than the length it will have. Time is the local time, hh:mm:ss.mmm; PID and
// Thread are decimal, blank when unknown; Window is eight hexadecimal digits.
std::size_t FormatCell(int field, const RowFacts &facts, const ProgramNames &programs, wchar_t *out,
                       std::size_t capacity);
