#include "screen_pixels.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>

namespace testing_support {

std::vector<DWORD> ScreenPixelsWithChildren(HWND window) {
    RECT bounds;
    GetWindowRect(window, &bounds);
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY);
    GdiFlush();
    std::copy_n(static_cast<const DWORD *>(bits), pixels.size(), pixels.data());
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::vector<DWORD> ScreenPixels(HWND window) {
    std::vector<DWORD> pixels = ScreenPixelsWithChildren(window);
    RECT bounds, header;
    GetWindowRect(window, &bounds);
    GetWindowRect(FindWindowExW(window, nullptr, WC_HEADERW, nullptr), &header);
    const int width = bounds.right - bounds.left;
    for (int y = header.top; y < header.bottom; ++y) {
        for (int x = header.left; x < header.right; ++x) {
            if (y >= bounds.top && y < bounds.bottom && x >= bounds.left && x < bounds.right)
                pixels[static_cast<std::size_t>(y - bounds.top) * width + (x - bounds.left)] = 0;
        }
    }
    return pixels;
}

std::size_t PixelsThatDiffer(const std::vector<DWORD> &one, const std::vector<DWORD> &other) {
    if (one.size() != other.size())
        return one.size() + other.size();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < one.size(); ++i)
        differing += one[i] != other[i] ? 1 : 0;
    return differing;
}

COLORREF ScreenColour(POINT point) {
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

} // namespace testing_support
