#include "platform/user.h"

namespace platform {

int ReadClassNameInto(HWND window, wchar_t *buffer, int count) {
    return GetClassNameW(window, buffer, count);
}

int ReadWindowTextInto(HWND window, wchar_t *buffer, int count) {
    return GetWindowTextW(window, buffer, count);
}

int ReadStoredWindowTextInto(HWND window, wchar_t *buffer, int count) {
    return InternalGetWindowText(window, buffer, count);
}

void ClearLastError() {
    SetLastError(ERROR_SUCCESS);
}

bool LastErrorWasInvalidWindow() {
    return GetLastError() == ERROR_INVALID_WINDOW_HANDLE;
}

} // namespace platform
