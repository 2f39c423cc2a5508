#pragma once
// A reported window's title and class name, as the viewer reads them: into a zeroed buffer of
// 260 characters, the empty string when the platform reports nothing.
#include <windows.h>

#include <string>

std::wstring ReadTitleOf(HWND Wnd);
std::wstring ReadClassNameOf(HWND Wnd);
