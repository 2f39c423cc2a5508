// What the list had yet to paint when an update came is painted too, where the update moved it:
// the update's own drawing must not forget it. In this process, so that the update can be made
// to come before the paint.
#include "support/screen_pixels.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"
#include "viewer/form1.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr UINT kReport = WM_APP + 1;

// Every message but WM_PAINT, until `done`; false when two seconds passed first.
bool RunWithoutPainting(const std::function<bool()> &done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 2000)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
               PeekMessageW(&message, nullptr, WM_PAINT + 1, 0xFFFFFFFF, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(1);
    }
    return true;
}

int ItemCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

void Settle() {
    WaitUntil([] { return false; }, 300);
}

} // namespace

TEST(ListDamage, WhatWaitedToBePaintedWhenAnUpdateCameIsPaintedWhereTheRowsMovedIt) {
    struct Case {
        const char *name;
        bool following;
        bool frame; // the damage reaches into the frame, as a window over the list leaves it
    };
    for (const Case &c : {Case{"following: the update scrolls", true, false},
                          Case{"reading older rows", false, false},
                          Case{"reading older rows, the frame damaged too", false, true}}) {
        SCOPED_TRACE(c.name);
        const bool following = c.following;
        TForm1 form(1000);
        // This process's windows stand for other programs' here.
        form.ShowEveryRow();
        ASSERT_TRUE(form.CreateHandle(true, false));
        ShowWindow(form.Handle(), SW_SHOWNORMAL);
        SetForegroundWindow(form.Handle());
        const HWND list = form.ListView1->Handle();
        std::vector<std::unique_ptr<TestWindow>> windows;
        const auto report = [&] {
            windows.push_back(
                std::make_unique<TestWindow>(L"Damaged" + std::to_wstring(windows.size()), L"row"));
            PostMessageW(form.Handle(), kReport, windows.back()->AsWParam(), 0);
        };
        for (int i = 0; i < 60; ++i)
            report();
        ASSERT_TRUE(WaitUntil([&] { return ItemCount(list) == 60; }, 10000));
        if (!following) {
            SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
            ASSERT_FALSE(form.ListView1->Following());
        }
        Settle();
        const auto top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));

        // Two rows drawn over and marked to be painted again, as the system leaves what a
        // window has yet to paint; then a row comes, and its update runs first.
        RECT client, row{};
        GetClientRect(list, &client);
        row.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, top + 3, reinterpret_cast<LPARAM>(&row)));
        const RECT damage{client.left, row.top, client.right, row.top + 2 * (row.bottom - row.top)};
        if (c.frame) {
            // Across the whole window, its border and scroll bar too.
            RECT outer;
            GetWindowRect(list, &outer);
            POINT origin{0, 0};
            ClientToScreen(list, &origin);
            const RECT band{0, origin.y - outer.top + damage.top, outer.right - outer.left,
                            origin.y - outer.top + damage.bottom};
            const HDC windowDc = GetWindowDC(list);
            FillRect(windowDc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(list, windowDc);
            RECT inClient{outer.left - origin.x, damage.top, outer.right - origin.x, damage.bottom};
            const HRGN region = CreateRectRgnIndirect(&inClient);
            RedrawWindow(list, nullptr, region, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
            DeleteObject(region);
        } else {
            const HDC dc = GetDC(list);
            FillRect(dc, &damage, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(list, dc);
            InvalidateRect(list, &damage, TRUE);
        }
        ASSERT_TRUE(GetUpdateRect(list, nullptr, FALSE));
        report();
        ASSERT_TRUE(RunWithoutPainting([&] { return ItemCount(list) == 61; }));
        EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), following ? top + 1 : top);

        Settle();
        const std::vector<DWORD> updated = ScreenPixels(list);
        RedrawWindow(list, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Settle();
        const std::vector<DWORD> redrawn = ScreenPixels(list);
        ASSERT_EQ(updated.size(), redrawn.size());
        EXPECT_EQ(PixelsThatDiffer(updated, redrawn), 0u);
        form.DestroyHandle();
    }
}
