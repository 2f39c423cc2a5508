#include "forms/own_menu.h"

namespace forms {

namespace {

thread_local int t_menusOpen = 0;
thread_local HWND t_closeOwed = nullptr;

} // namespace

UINT TrackOwnMenu(HMENU menu, HWND owner, POINT at) {
    ++t_menusOpen;
    const auto command = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
    if (--t_menusOpen == 0 && t_closeOwed != nullptr) {
        const HWND form = t_closeOwed;
        t_closeOwed = nullptr;
        if (IsWindow(form))
            PostMessageW(form, WM_CLOSE, 0, 0);
    }
    return command;
}

bool OwnMenuOpen() {
    return t_menusOpen > 0;
}

bool PutOffCloseWhileMenuOpen(HWND form) {
    if (t_menusOpen == 0)
        return false;
    t_closeOwed = form;
    return true;
}

} // namespace forms
