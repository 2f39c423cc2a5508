#include "forms/control.h"

namespace forms {

TControl::~TControl() {
    if (handle_ != nullptr && IsWindow(handle_))
        DestroyWindow(handle_);
}

HWND TControl::CreateChild(HWND parent, HFONT font, int id, const wchar_t *windowClass, DWORD style,
                           DWORD exStyle) {
    handle_ = CreateWindowExW(
        exStyle, windowClass, description_.caption,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | style, description_.left,
        description_.top, description_.width, description_.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (handle_ != nullptr && font != nullptr)
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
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
