// The least CBT hooks can cost: one that only hands the event on, and one that also posts each
// destruction to a window, the least any reporting hook does.
#include <windows.h>

// One copy for every process that loads the library, as the window to post to must be.
HWND g_postTarget __attribute__((section(".shared"), shared)) = nullptr;

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ChainOnlyProc(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ChainAndPostProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND)
        PostMessageW(g_postTarget, WM_APP + 2, wParam, lParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) void SetPostTarget(HWND target) {
    g_postTarget = target;
}
