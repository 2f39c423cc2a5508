#pragma once
// Opening the process that owned a reported window, and reading its program's name from the
// handle. A process that ends at once is gone for good unless it is opened while it still
// exists, so the reader opens each process it has not seen lately right after reading the
// window's owner; the handle then keeps the process's number and its name.
#include "viewer/window_text.h"

#include <windows.h>

#include <cstdint>

struct OpenedProcess {
    HANDLE Handle = nullptr;   // SYNCHRONIZE and a right to query; the receiver closes it
    std::uint64_t Created = 0; // a UTC file time
    std::uint64_t Exited = 0;  // 0 while it runs
    // The executable's file name, while Handle is set; empty when the platform offers no call to
    // read it from the handle (before 5.1), or the call failed.
    WindowText Name;
    // The window was still this process's once it had been opened: the process opened is the
    // very owner, whatever the clocks say (a process cannot end, nor its number go to another,
    // while a window of it lives).
    bool OwnsWindow = false;
};

// False, with nothing held, when the process cannot be opened or its times cannot be read.
// `window`, when given, is a window of it, looked at again once it is open.
bool OpenProcessOf(DWORD processId, OpenedProcess &opened, HWND window = nullptr);

// The processes the reader opened lately, so that it opens one once, not once per window. A
// process met again after a while, or one whose number meanwhile went to another, is opened
// again: the receiver tells the two apart by their creation times.
class RecentProcesses {
public:
    // True when `processId` was opened within the last kRecentMs; otherwise it is recorded as
    // opened now (`nowMs`, GetTickCount's) and false is returned.
    bool SeenLately(DWORD processId, DWORD nowMs);

    static constexpr DWORD kRecentMs = 1000;

private:
    struct Entry {
        DWORD processId;
        DWORD openedMs;
    };
    static constexpr std::size_t kEntries = 64;
    Entry entries_[kEntries] = {};
};
