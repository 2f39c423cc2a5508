#pragma once
// What a row knows of its window besides class and title: when the report was read, the window's
// handle, and the thread and process that owned it. Read after the class name, so that they add
// nothing before the read that decides whether the window still exists.
#include <windows.h>

#include <cstdint>

struct WindowFacts {
    // When it was read, as a UTC file time.
    std::uint64_t ReadTime;
    HWND Window;
    // 0 for both when the window was gone by then, or they were not read.
    DWORD ThreadId;
    DWORD ProcessId;
};

WindowFacts ReadWindowFacts(HWND Wnd);
// The time and the handle alone: the owner not read.
WindowFacts ReadWindowFactsButOwner(HWND Wnd);
// The system's clock as a UTC file time.
std::uint64_t UtcNow();
