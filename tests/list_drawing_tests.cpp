// What the list shows on screen after its updates, each of which draws only what it changed:
// the same, pixel for pixel, as the list drawn anew from scratch.
#include "support/list_input.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The pixels of the list (its frame and scroll bars too) as the screen shows them, less its
// header: the control's own child, which the updates leave alone.
std::vector<DWORD> ScreenPixels(HWND window) {
    RECT bounds, header;
    GetWindowRect(window, &bounds);
    GetWindowRect(FindWindowExW(window, nullptr, WC_HEADERW, nullptr), &header);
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
    for (int y = header.top; y < header.bottom; ++y) {
        for (int x = header.left; x < header.right; ++x) {
            if (y >= bounds.top && y < bounds.bottom && x >= bounds.left && x < bounds.right)
                pixels[static_cast<std::size_t>(y - bounds.top) * width + (x - bounds.left)] = 0;
        }
    }
    return pixels;
}

// Until the viewer has handled everything and painted it.
void Settle(const ViewerProcess &viewer) {
    for (int i = 0; i < 3; ++i) {
        viewer.Responds();
        UpdateWindow(viewer.List());
        Sleep(100);
    }
}

std::size_t DifferingPixels(const ViewerProcess &viewer) {
    Settle(viewer);
    const std::vector<DWORD> updated = ScreenPixels(viewer.List());
    RedrawWindow(viewer.List(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle(viewer);
    const std::vector<DWORD> redrawn = ScreenPixels(viewer.List());
    if (updated.size() != redrawn.size())
        return updated.size() + redrawn.size();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < updated.size(); ++i)
        differing += updated[i] != redrawn[i] ? 1 : 0;
    return differing;
}

} // namespace

TEST(ListDrawing, UpdatesDrawWhatAFullRepaintDraws) {
    for (bool allColumns : {false, true}) {
        SCOPED_TRACE(allColumns ? "every optional column" : "the two columns");
        ViewerProcess viewer = ViewerProcess::Start();
        ASSERT_NE(viewer.Window(), nullptr);
        if (allColumns) {
            ASSERT_TRUE(viewer.ShowAllColumns());
        }
        SetForegroundWindow(viewer.Window());
        std::vector<std::unique_ptr<TestWindow>> windows;
        // Batches a little apart, so that each is an update of its own.
        const auto report = [&](int batches, int perBatch) {
            for (int batch = 0; batch < batches; ++batch) {
                for (int i = 0; i < perBatch; ++i) {
                    windows.push_back(
                        std::make_unique<TestWindow>(L"Drawn" + std::to_wstring(windows.size()),
                                                     L"title " + std::to_wstring(windows.size())));
                    viewer.PostNotification(windows.back()->AsWParam());
                }
                Sleep(70);
            }
            ASSERT_TRUE(viewer.WaitForRows(static_cast<int>(windows.size())));
        };
        // Rows that fill the view, then rows that scroll it while it follows.
        report(3, 2);
        EXPECT_EQ(DifferingPixels(viewer), 0u) << "rows added in view";
        report(6, 3);
        ASSERT_TRUE(WaitUntil(
            [&] { return viewer.SelectedIndex() == static_cast<int>(windows.size()) - 1; }, 2000));
        EXPECT_EQ(DifferingPixels(viewer), 0u) << "following at the bottom";
        // The user reads older rows; new ones come below the view.
        PressKey(viewer, VK_HOME);
        ASSERT_TRUE(WaitUntil([&] { return viewer.TopIndex() == 0; }, 2000));
        report(5, 3);
        EXPECT_EQ(DifferingPixels(viewer), 0u) << "reading older rows";
        // The wheel turned, and a flood of rows before the list could paint what it scrolled.
        RECT bounds;
        GetWindowRect(viewer.List(), &bounds);
        PostMessageW(viewer.List(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA),
                     MAKELPARAM(bounds.left + 40, bounds.top + 60));
        for (int i = 0; i < 300; ++i)
            viewer.PostNotification(
                windows[static_cast<std::size_t>(i) % windows.size()]->AsWParam());
        ASSERT_TRUE(viewer.WaitForRows(static_cast<int>(windows.size()) + 300));
        EXPECT_NE(viewer.TopIndex(), 0) << "the wheel scrolled";
        EXPECT_EQ(DifferingPixels(viewer), 0u) << "scrolled by the wheel during a flood";
        EXPECT_EQ(viewer.Close(), 0u);
    }
}
