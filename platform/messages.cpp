#include "platform/user.h"

namespace platform {

UINT RegisterMessageName(const wchar_t *name) {
    return RegisterWindowMessageW(name);
}

bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(window, message, wParam, lParam) != FALSE;
}

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(window, message, wParam, lParam);
}

} // namespace platform
