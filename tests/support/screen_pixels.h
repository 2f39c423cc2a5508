#pragma once
// What the screen shows of a window.
#include <windows.h>

#include <vector>

namespace testing_support {

// The pixels of a list `window` (its frame and scroll bars too) as the screen shows them, less
// those of its header: the control's own child, which the list's updates leave alone.
std::vector<DWORD> ScreenPixels(HWND window);
// The same with the pixels of its children, the header's among them.
std::vector<DWORD> ScreenPixelsWithChildren(HWND window);
// The colour the screen shows at `point` (screen coordinates).
COLORREF ScreenColour(POINT point);

} // namespace testing_support
