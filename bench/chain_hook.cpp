// The least any CBT hook can cost: it only hands the event on.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ChainOnlyProc(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
