#include "viewer/window_text.h"

#include "platform/user.h"

#include <cwchar>

namespace {

// The twins differ only in the platform call that fills the buffer.
void ReadWindowString(HWND Wnd, int (*read)(HWND, wchar_t *, int), WindowText &into) {
    std::wmemset(into.text, L'\0', kTextBufferChars);
    const int n = read(Wnd, into.text, kTextBufferChars);
    into.length = n <= 0 ? 0 : wcsnlen(into.text, kTextBufferChars);
}

} // namespace

bool ReadStoredTitleInto(HWND Wnd, WindowText &title) {
    platform::ClearLastError();
    ReadWindowString(Wnd, platform::ReadStoredWindowTextInto, title);
    // An empty title is a title; only the handle's refusal says that the window is gone.
    return title.length > 0 || !platform::LastErrorWasInvalidWindow();
}

bool ReadClassNameInto(HWND Wnd, WindowText &className) {
    ReadWindowString(Wnd, platform::ReadClassNameInto, className);
    return className.length > 0;
}

std::wstring ReadTitleOf(HWND Wnd) {
    WindowText title;
    ReadWindowString(Wnd, platform::ReadWindowTextInto, title);
    return std::wstring(title.View());
}

std::wstring ReadClassNameOf(HWND Wnd) {
    WindowText className;
    ReadClassNameInto(Wnd, className);
    return std::wstring(className.View());
}
