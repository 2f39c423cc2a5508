#include "viewer/window_text.h"

#include "platform/user.h"

#include <cwchar>

namespace {

constexpr int kTextBufferChars = 260;

// The twins differ only in the platform call that fills the buffer.
std::wstring ReadWindowString(HWND Wnd, int (*read)(HWND, wchar_t *, int)) {
    wchar_t buffer[kTextBufferChars] = {};
    const int n = read(Wnd, buffer, kTextBufferChars);
    if (n <= 0)
        return std::wstring();
    return std::wstring(buffer, wcsnlen(buffer, kTextBufferChars));
}

} // namespace

std::wstring ReadTitleOf(HWND Wnd) {
    return ReadWindowString(Wnd, platform::ReadWindowTextInto);
}

std::wstring ReadClassNameOf(HWND Wnd) {
    return ReadWindowString(Wnd, platform::ReadClassNameInto);
}
