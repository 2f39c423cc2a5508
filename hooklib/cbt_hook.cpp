#include "hooklib/cbt_hook.h"

#include "hooklib/hook_message.h"
#include "hooklib/own_hook.h"
#include "hooklib/process_block.h"
#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// On 64-bit Windows the system cannot load this library into a 64-bit program, and runs the
// procedure for that program's threads on the thread that installed the hook, while the program
// waits. A post would be read after the window is gone; a send to a window of this thread is a
// plain call, so the viewer reads the window while it still exists. Only the process that started
// the hook has a start thread, so no other program pays for the check.
bool ReportsInPlace(HWND target, HWND dying) {
    const DWORD startThread = HookStartThread();
    if (startThread == 0 || startThread != platform::CurrentThreadId())
        return false;
    DWORD targetProcess;
    if (platform::WindowThread(target, targetProcess) != startThread)
        return false;
    DWORD dyingProcess;
    return platform::WindowThread(dying, dyingProcess) != 0 &&
           dyingProcess != platform::CurrentProcessId();
}

void Report(HWND target, UINT number, WPARAM wParam, LPARAM lParam) {
    if (ReportsInPlace(target, reinterpret_cast<HWND>(wParam)))
        platform::SendToWindow(target, number, wParam, lParam);
    else
        platform::PostToWindow(target, number, wParam, lParam);
}

} // namespace

extern "C" LRESULT CALLBACK CBTHookProc(int code, WPARAM wParam, LPARAM lParam) {
    // Each value read once: another process may rewrite the block while this call runs.
    const volatile HookBlock *shared = ProcessBlock();
    if (shared == nullptr) {
        // Still chain: returning here would cut every other CBT hook out of this process. The
        // system ignores the hook handle argument.
        return platform::CallNextHook(nullptr, code, wParam, lParam);
    }
    if (code == HCBT_DESTROYWND) {
        const std::uint32_t target = shared->TargetWnd;
        const std::uint16_t number = shared->NotifyMsg;
        if (IsOwnNotification(target, number))
            Report(platform::WindowFromValue(target), number, wParam, lParam);
    }
    return platform::CallNextHook(platform::HookFromValue(shared->HookHandle), code, wParam,
                                  lParam);
}
