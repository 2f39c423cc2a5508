#pragma once
// The hook's reports are read on a thread of their own. A report names a window that is being
// destroyed, and it becomes a row only if its class is read before the window is gone: the
// window's thread spends milliseconds at a time drawing the list, and every report that waits
// meanwhile is a window lost. This thread does nothing but take reports, read title and class,
// read whose the window was and open the owner's process when it is new (a program may end right
// after its window), and hand the rows over. Behind a flood it leaves out what costs a call into
// another process and nothing shown or looked at needs. Its message-only window is the one the hook
// reports to, and the hook is started and stopped here, so that on 64-bit Windows the system runs
// it for 64-bit programs on this thread too, which never draws. It never waits for the window's
// thread.
#include "viewer/row_hand_over.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

class ReportReader {
public:
    // Reports arrive as `hookMessage` and, when not 0, `libraryMessage`; `wakeMessage` is posted
    // to `receiver` whenever rows wait and no wake-up is on its way.
    ReportReader(HWND receiver, UINT wakeMessage, UINT hookMessage, UINT libraryMessage,
                 std::size_t rowLimit);
    // Ends the thread if End has not; its window goes with it, and with it whatever reports it
    // had not read.
    ~ReportReader();
    ReportReader(const ReportReader &) = delete;
    ReportReader &operator=(const ReportReader &) = delete;

    // False when the thread or its window could not be made.
    bool Running() const { return window_ != nullptr; }
    // StartCBTHook and StopCBTHook, called on the reader's thread for its window. False when the
    // reader did not answer in time (StopHook) or the start failed.
    bool StartHook();
    bool StopHook();
    // Ends the thread within about `timeoutMs`; false when it could not be reached, and the
    // reader must then be left to the process's end rather than freed under its thread.
    bool End(DWORD timeoutMs);
    // The rows read since the last call, in the order read.
    RowHandOver::Batch TakeRows() { return rows_.Take(); }
    // True once a row was refused (no room or no memory) since the last call.
    bool TakeRefused() { return rows_.TakeRefused(); }
    // Reports since the last call whose window was gone before it could be read.
    std::uint64_t TakeGone() { return rows_.TakeGone(); }
    // How long the latest report read had waited in the reader's queue, in milliseconds.
    std::uint32_t LatestReportWaitMs() const {
        return latestWaitMs_.load(std::memory_order_relaxed);
    }

    // Whether rows read behind a flood need whose each window was: a column or a filter shows or
    // looks at it. Any thread may say so.
    void WantOwners(bool wanted) { ownersWanted_.store(wanted, std::memory_order_relaxed); }

    // How the wake-up is posted; a test may make it fail, as a full queue does on Windows.
    static BOOL(WINAPI *PostWakeUp)(HWND, UINT, WPARAM, LPARAM);

private:
    enum class Command { None, StartHook, StopHook, Quit };

    static DWORD WINAPI ThreadMain(LPVOID reader);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Loop();
    bool Run(Command command, DWORD timeoutMs, bool &answered);
    void RunPendingCommand();
    void Read(HWND Wnd);
    // ReadWindowFacts, its cost kept in quickestOwnerReadUs_.
    WindowFacts ReadWindowFactsTimed(HWND Wnd);
    void QueueRead();
    void Wake();
    void RetryWake();

    HWND receiver_;
    UINT wakeMessage_;
    UINT hookMessage_;
    UINT libraryMessage_;
    RowHandOver rows_;
    RecentProcesses recent_;
    HANDLE thread_ = nullptr;
    HANDLE ready_ = nullptr;
    HWND window_ = nullptr;
    // Set by the window's thread just before it sends the command message; a command message that
    // another program sends finds nothing to run.
    volatile LONG pending_ = 0;
    bool result_ = false;
    bool quitting_ = false;
    bool retrying_ = false; // the retry timer runs
    std::atomic<std::uint32_t> latestWaitMs_{0};
    std::atomic<bool> ownersWanted_{false};
    bool queueFoundEmpty_ = true; // since the latest report
    LONGLONG ticksPerSecond_ = 0; // of the performance counter
    // The quickest read of whose another program's window was, in microseconds; -1 before any.
    LONGLONG quickestOwnerReadUs_ = -1;
    const DWORD ownProcess_ = GetCurrentProcessId();
};
