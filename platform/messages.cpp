#include "platform/user.h"

namespace platform {

UINT RegisterMessageName(const wchar_t *name) {
    return RegisterWindowMessageW(name);
}

bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(window, message, wParam, lParam) != FALSE;
}

} // namespace platform
