#include "fault_watch.h"

namespace testing_support {

AccessViolationWatch::AccessViolationWatch(DWORD processId)
    : thread_([this, processId] { Run(processId); }) {
    while (!ready_.load())
        Sleep(1);
}

AccessViolationWatch::~AccessViolationWatch() {
    stop_.store(true);
    thread_.join();
}

void AccessViolationWatch::Run(DWORD processId) {
    // The debugger is the thread that attached: every debug event comes to it.
    attached_.store(DebugActiveProcess(processId) != FALSE);
    if (attached_.load())
        DebugSetProcessKillOnExit(FALSE);
    ready_.store(true);
    if (!attached_.load())
        return;
    DEBUG_EVENT event;
    while (!stop_.load()) {
        if (!WaitForDebugEvent(&event, 20))
            continue;
        DWORD status = DBG_CONTINUE;
        if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
            const DWORD code = event.u.Exception.ExceptionRecord.ExceptionCode;
            if (code == EXCEPTION_ACCESS_VIOLATION && event.u.Exception.dwFirstChance)
                count_.fetch_add(1);
            // The attach's own breakpoint is ours; everything else is the program's to handle.
            if (code != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
        } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT &&
                   event.u.LoadDll.hFile != nullptr) {
            CloseHandle(event.u.LoadDll.hFile);
        } else if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT &&
                   event.u.CreateProcessInfo.hFile != nullptr) {
            CloseHandle(event.u.CreateProcessInfo.hFile);
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    DebugActiveProcessStop(processId);
}

} // namespace testing_support
