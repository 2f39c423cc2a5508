#pragma once
// A context menu of ours runs its own loop, usually inside a control's own button-down handling.
// A close that arrives meanwhile must not destroy the control under that handling: it is put
// off until the menu has returned, and then made as a fresh close from the message loop.
#include <windows.h>

namespace forms {

// Shows `menu` at `at` (screen) for `owner` and returns the chosen command, 0 for none.
UINT TrackOwnMenu(HMENU menu, HWND owner, POINT at);

// True while this thread shows a menu of ours.
bool OwnMenuOpen();

// True while this thread shows a menu of ours; a close of `form` asked for meanwhile is then
// owed, and posted once the menu has returned.
bool PutOffCloseWhileMenuOpen(HWND form);

} // namespace forms
