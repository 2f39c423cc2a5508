#pragma once
// What the screen shows of a window.
#include <windows.h>

#include <cstddef>
#include <vector>

namespace testing_support {

// The pixels of a list `window` (its frame and scroll bars too) as the screen shows them, less
// those of its header: the control's own child, which the list's updates leave alone.
std::vector<DWORD> ScreenPixels(HWND window);
// The same with the pixels of its children, the header's among them.
std::vector<DWORD> ScreenPixelsWithChildren(HWND window);
// How many pixels of two looks at the same window differ (all of both when their sizes do).
std::size_t PixelsThatDiffer(const std::vector<DWORD> &one, const std::vector<DWORD> &other);
// The colour the screen shows at `point` (screen coordinates).
COLORREF ScreenColour(POINT point);

} // namespace testing_support
