#include "forms/control.h"

#include "forms/message_guard.h"

namespace forms {

TControl::~TControl() {
    if (handle_ != nullptr && IsWindow(handle_)) {
        // The derived control is gone: its window goes with the control's own procedure alone.
        Unsubclass();
        const OwnDestruction destroying(handle_);
        DestroyWindow(handle_);
    }
}

void TControl::Unsubclass() {
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlProc_));
    Unbind(handle_);
}

LRESULT CALLBACK TControl::ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *self = static_cast<TControl *>(BoundObject(window, message));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    if (!IsGenuine(window, message, lParam, self))
        return 0;
    if (message == WM_NCDESTROY) {
        // The last message of all: the control's own procedure frees what it holds.
        const WNDPROC controlProc = self->controlProc_;
        self->Unsubclass();
        self->handle_ = nullptr;
        return CallWindowProcW(controlProc, window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT TControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallControlProc(message, wParam, lParam);
}

LRESULT TControl::CallControlProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(controlProc_, handle_, message, wParam, lParam);
}

HWND TControl::CreateChild(HWND parent, HFONT font, int id, const wchar_t *windowClass, DWORD style,
                           DWORD exStyle) {
    handle_ = CreateWindowExW(
        exStyle, windowClass, description_.caption,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | style, description_.left,
        description_.top, description_.width, description_.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (handle_ == nullptr)
        return nullptr;
    if (font != nullptr)
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // SetWindowSubclass is not exported by name before 5.1.
    if (!Bind(handle_, static_cast<TControl *>(this))) {
        DestroyWindow(handle_);
        handle_ = nullptr;
        return nullptr;
    }
    controlProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
    return handle_;
}

void TControl::Realign(SIZE designed, SIZE client) {
    if (handle_ == nullptr)
        return;
    const ControlDescription &d = description_;
    int left = d.left, top = d.top, width = d.width, height = d.height;
    const int grewX = client.cx - designed.cx, grewY = client.cy - designed.cy;
    switch (d.align) {
    case TAlign::alBottom:
        left = 0;
        width = client.cx;
        top = client.cy - height;
        break;
    case TAlign::alTop:
        left = 0;
        top = 0;
        width = client.cx;
        break;
    case TAlign::alClient:
        left = 0;
        top = 0;
        width = client.cx;
        height = client.cy;
        break;
    case TAlign::alNone:
        if (d.anchors & akRight) {
            if (d.anchors & akLeft)
                width += grewX;
            else
                left += grewX;
        }
        if (d.anchors & akBottom) {
            if (d.anchors & akTop)
                height += grewY;
            else
                top += grewY;
        }
        break;
    }
    SetWindowPos(handle_, nullptr, left, top, width < 0 ? 0 : width, height < 0 ? 0 : height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace forms
