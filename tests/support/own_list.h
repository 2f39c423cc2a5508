#pragma once
// A list and a menu of a form in this process, read as the user would read them.
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// The first column's text of every row the list shows, top to bottom.
std::vector<std::wstring> ShownCaptions(HWND list);
// The command, counted from `first`, of the item of `menu` whose text is `text`; -1 when none.
int MenuCommandOf(HMENU menu, UINT first, const std::wstring &text);

} // namespace testing_support
