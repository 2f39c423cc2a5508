#pragma once
// A reported window's title and class name, as the viewer reads them: into a zeroed buffer of
// 260 characters, the empty string when the platform reports nothing.
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int kTextBufferChars = 260;

// One text as read, held in place: reading allocates nothing.
struct WindowText {
    wchar_t text[kTextBufferChars];
    std::size_t length;
    std::wstring_view View() const { return {text, length}; }
};

// The title the system keeps, read without a message to the window's thread. False only when
// the window was gone (its handle refused).
bool ReadStoredTitleInto(HWND Wnd, WindowText &title);
// False when no class name was read: every window has one, so the window was gone.
bool ReadClassNameInto(HWND Wnd, WindowText &className);

// The title as GetWindowText gives it: from the window itself when it is this process's.
std::wstring ReadTitleOf(HWND Wnd);
std::wstring ReadClassNameOf(HWND Wnd);
