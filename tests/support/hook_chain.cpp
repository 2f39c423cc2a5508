#include "hook_chain.h"

namespace testing_support {

namespace {

struct Drive {
    bool pending = false;
    HOOKPROC procedure = nullptr;
    int code = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
Drive g_drive;
ChainRun g_run;

LRESULT CALLBACK CountingHook(int code, WPARAM wParam, LPARAM lParam) {
    ++g_run.chainedCalls;
    g_run.chainedCode = code;
    g_run.chainedWParam = wParam;
    g_run.chainedLParam = lParam;
    return kNextHookResult;
}

// On the first CBT event it sees, calls the procedure in its place in the chain.
LRESULT CALLBACK DriverHook(int, WPARAM, LPARAM) {
    if (g_drive.pending) {
        g_drive.pending = false;
        g_run.driven = true;
        g_run.result = g_drive.procedure(g_drive.code, g_drive.wParam, g_drive.lParam);
    }
    return 0;
}

} // namespace

ChainRun CallThroughChain(HOOKPROC procedure, int code, WPARAM wParam, LPARAM lParam) {
    g_run = {};
    if (procedure == nullptr)
        return g_run;
    HHOOK counter = SetWindowsHookExW(WH_CBT, CountingHook, nullptr, GetCurrentThreadId());
    HHOOK driver = SetWindowsHookExW(WH_CBT, DriverHook, nullptr, GetCurrentThreadId());
    g_drive = {true, procedure, code, wParam, lParam};
    HWND trigger =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    UnhookWindowsHookEx(driver);
    UnhookWindowsHookEx(counter);
    DestroyWindow(trigger);
    g_drive.pending = false;
    return g_run;
}

} // namespace testing_support
