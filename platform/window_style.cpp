#include "platform/user.h"

namespace platform {

LONG ReadWindowStyle(HWND window) {
    return GetWindowLongW(window, GWL_STYLE);
}

void WriteWindowStyle(HWND window, LONG style) {
    SetWindowLongW(window, GWL_STYLE, style);
}

void ShowVerticalScrollBar(HWND window) {
    ShowScrollBar(window, SB_VERT, TRUE);
}

} // namespace platform
