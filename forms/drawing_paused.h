#pragma once
// Puts off drawing the control while it changes, and draws all of it once at the end: for a
// change after which the whole view shows other rows (a filter change). The control itself is
// not told (its own WM_SETREDRAW would also stop its scroll-bar bookkeeping): only the system
// stops drawing. Under Wine's default theme each redraw of the frame and its scroll bars costs
// 20-30 ms, and the change would make three. An update of new rows draws less: update_drawing.h.
// An open caption edit is the list's child and is hidden with it meanwhile: it is drawn again
// too, or it would show nothing of what is typed.
#include <windows.h>

namespace forms {

class DrawingPaused {
public:
    DrawingPaused(HWND window, bool withChildren) : window_(window), withChildren_(withChildren) {
        // The pause validates the children too: what one of them had yet to paint (the header,
        // after a menu over it) is drawn at the end with the rest.
        for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr && !withChildren_;
             child = GetWindow(child, GW_HWNDNEXT))
            withChildren_ = GetUpdateRect(child, nullptr, FALSE) != FALSE;
        GetClientRect(window_, &client_);
        DefWindowProcW(window_, WM_SETREDRAW, FALSE, 0);
    }
    ~DrawingPaused() {
        DefWindowProcW(window_, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(window_, nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW |
                         (withChildren_ ? RDW_ALLCHILDREN : 0));
        // A scroll bar that went meanwhile widened the children (the header) across where it was,
        // and the system drew nothing of them then: that strip is drawn, not the whole header.
        RECT client;
        GetClientRect(window_, &client);
        if (!withChildren_ && client.right > client_.right) {
            const RECT strip{client_.right, client.top, client.right, client.bottom};
            RedrawWindow(window_, &strip, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
    }
    DrawingPaused(const DrawingPaused &) = delete;
    DrawingPaused &operator=(const DrawingPaused &) = delete;

private:
    HWND window_;
    bool withChildren_;
    RECT client_{};
};

} // namespace forms
