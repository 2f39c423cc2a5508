// The viewer's list under the user's hands while reports keep coming: clicks in any cell, the
// context menu, the scroll bar's thumb, and closing the window with a menu open.
#include "support/list_input.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Into the TITLE cell: the CLASS column is 130 pixels wide.
constexpr int kTitleCellX = 200;

class ListInput : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = std::make_unique<ViewerProcess>(ViewerProcess::Start());
        ASSERT_NE(viewer->Window(), nullptr) << "the viewer's window did not appear";
        SetForegroundWindow(viewer->Window());
    }

    // Reports `count` windows of this process and waits until the newest row is selected.
    void Report(int count) {
        for (int i = 0; i < count; ++i) {
            windows.push_back(
                std::make_unique<TestWindow>(L"Row" + std::to_wstring(windows.size()), L"t"));
            viewer->PostNotification(windows.back()->AsWParam());
        }
        const int rows = static_cast<int>(windows.size());
        ASSERT_TRUE(viewer->WaitForRows(rows));
        ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == rows - 1; }, 10000));
    }

    std::unique_ptr<ViewerProcess> viewer;
    std::vector<std::unique_ptr<TestWindow>> windows;
};

} // namespace

TEST_F(ListInput, AClickInAnyCellOfAnOlderRowSelectsItAndNothingTakesItBack) {
    Report(60);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int clicked = viewer->TopIndex() + 1 + round;
        // A new row waits for the list's next update when the click lands.
        windows.push_back(std::make_unique<TestWindow>(L"Pending", L"t"));
        viewer->PostNotification(windows.back()->AsWParam());
        // In the title's cell, and right of the last column on the row's line.
        RECT client;
        GetClientRect(viewer->List(), &client);
        ClickRow(*viewer, clicked, round == 2 ? client.right - 3 : kTitleCellX);
        ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == clicked; }, 10000))
            << "the whole row is selected wherever it is clicked";
        const int top = viewer->TopIndex();
        ReportStream more(*viewer, L"AfterClick" + std::to_wstring(round), 10, 20);
        const DWORD start = GetTickCount();
        int seen = clicked;
        while (GetTickCount() - start < 500 && seen == clicked) {
            seen = viewer->SelectedIndex();
            Sleep(2);
        }
        EXPECT_EQ(seen, clicked) << "the selection left the row clicked";
        EXPECT_EQ(viewer->TopIndex(), top) << "following stopped at the click";
        more.Stop();
        PressKey(*viewer, VK_END);
        ASSERT_TRUE(
            WaitUntil([&] { return viewer->SelectedIndex() == viewer->RowCount() - 1; }, 10000));
    }
}

TEST_F(ListInput, ARightClickActsOnTheRowClickedWhileRowsKeepComing) {
    Report(60);
    struct Case {
        const char *name;
        bool lastRow;               // else an older row in view
        bool movedByAnotherProgram; // the selection moved from outside while the menu is open
    };
    const Case cases[] = {
        {"an older row", false, false},
        {"the last row, while following", true, false},
        {"an older row, the selection then moved by another program", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int clicked = c.lastRow ? viewer->RowCount() - 1 : viewer->TopIndex() + 2;
        const std::wstring expected =
            viewer->CellText(clicked, 0) + L"\t" + viewer->CellText(clicked, 1) + L"\r\n";
        RightClickRow(*viewer, clicked, kTitleCellX);
        const HWND menu = WaitForOpenMenu(*viewer);
        ASSERT_NE(menu, nullptr);
        ReportStream stream(*viewer, L"WhileTheMenuIsOpen", 200, 25);
        Sleep(300); // rows arrive while the menu is open
        if (c.movedByAnotherProgram) {
            LVITEMW item{};
            item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
            viewer->SendToListWithItem(LVM_SETITEMSTATE, 0, item);
        } else {
            EXPECT_EQ(viewer->SelectedIndex(), clicked) << "the row clicked stays selected";
        }
        const int top = viewer->TopIndex();
        PutOnClipboard(L"before");
        ASSERT_TRUE(ChooseFromOpenMenu(*viewer, menu, 0)) << "Copy";
        EXPECT_EQ(ClipboardText(), expected);
        if (c.lastRow) {
            EXPECT_TRUE(
                WaitUntil([&] { return viewer->SelectedIndex() == viewer->RowCount() - 1; }, 10000))
                << "following goes on once the menu is gone";
        } else {
            Sleep(200);
            EXPECT_EQ(viewer->TopIndex(), top) << "following stopped at the right-click";
            if (!c.movedByAnotherProgram) {
                EXPECT_EQ(viewer->SelectedIndex(), clicked);
            }
        }
        EXPECT_GT(stream.Stop(), 10);
        PressKey(*viewer, VK_END);
        ASSERT_TRUE(
            WaitUntil([&] { return viewer->SelectedIndex() == viewer->RowCount() - 1; }, 10000));
    }
}

TEST_F(ListInput, DraggingTheThumbToTheBottomBringsFollowingBack) {
    Report(100);
    PressKey(*viewer, VK_HOME);
    ASSERT_TRUE(WaitUntil([&] { return viewer->TopIndex() == 0; }, 10000));
    RECT list;
    GetWindowRect(viewer->List(), &list);
    const int barX = list.right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    ReportStream stream(*viewer, L"WhileDragging", 200, 30);
    // The user takes the thumb at the top, drags it to the bottom and holds it there.
    SetCursorPos(barX, list.top + 2 + arrow + 3);
    Sleep(50);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    for (int y = list.top + arrow; y <= list.bottom + 40; y += 10) {
        SetCursorPos(barX, y);
        mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
        Sleep(15);
    }
    Sleep(500);
    // The last rows came while the thumb was held; none comes after the release.
    const int posted = stream.Stop();
    EXPECT_GT(posted, 20);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    ASSERT_TRUE(viewer->Responds());
    const auto newestShown = [&] {
        const int newest = viewer->RowCount() - 1;
        return viewer->SelectedIndex() == newest && viewer->RowInView(newest);
    };
    EXPECT_TRUE(
        WaitUntil([&] { return viewer->RowCount() == 100 + posted && newestShown(); }, 10000))
        << "following picks up at the newest row; top " << viewer->TopIndex() << " of "
        << viewer->RowCount();
    TestWindow after(L"AfterTheDrag", L"t");
    viewer->PostNotification(after.AsWParam());
    EXPECT_TRUE(
        WaitUntil([&] { return viewer->RowCount() == 101 + posted && newestShown(); }, 10000))
        << "and goes on";
}

TEST_F(ListInput, AClosingWithAMenuOpenWaitsForTheMenuAndThenEndsTheViewer) {
    struct Opening {
        const char *name;
        std::function<void()> open;
    };
    const Opening openings[] = {
        {"the menu key", [&] { PostMessageW(viewer->List(), WM_KEYDOWN, VK_APPS, 0); }},
        {"a right-click on a row", [&] { RightClickRow(*viewer, 0, kTitleCellX); }},
        {"a right-click on the header",
         [&] {
             const HWND header = FindWindowExW(viewer->List(), nullptr, WC_HEADERW, nullptr);
             PostMessageW(header, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 5));
             PostMessageW(header, WM_RBUTTONUP, 0, MAKELPARAM(10, 5));
         }},
    };
    for (const Opening &opening : openings) {
        SCOPED_TRACE(opening.name);
        viewer = std::make_unique<ViewerProcess>(ViewerProcess::Start());
        ASSERT_NE(viewer->Window(), nullptr);
        SetForegroundWindow(viewer->Window());
        windows.clear();
        Report(3);
        viewer->ClickStart();
        opening.open();
        const HWND menu = WaitForOpenMenu(*viewer);
        ASSERT_NE(menu, nullptr);
        PostMessageW(viewer->Window(), WM_CLOSE, 0, 0);
        Sleep(300);
        EXPECT_TRUE(IsWindow(viewer->Window())) << "not destroyed under the menu";
        EXPECT_TRUE(IsWindowVisible(menu));
        PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(viewer->Process().Wait(5000), 0u) << "the close came once the menu was gone";
    }
}

TEST_F(ListInput, AKeyWithNowhereToGoLeavesTheSelectionWhereItWas) {
    Report(30);
    PressKey(*viewer, VK_HOME);
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 0; }, 10000));
    struct Case {
        const char *name;
        UINT message;
        WPARAM key;
    };
    const Case cases[] = {
        {"the up arrow on the first row", WM_KEYDOWN, VK_UP},
        {"Home on the first row", WM_KEYDOWN, VK_HOME},
        {"a letter no class name begins with", WM_CHAR, L'q'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A repeat count of 1, as typed: the control ignores a character without one.
        PostMessageW(viewer->List(), c.message, c.key, 1);
        ASSERT_TRUE(viewer->Responds());
        EXPECT_EQ(viewer->SelectedIndex(), 0);
        EXPECT_EQ(viewer->SelectedCount(), 1);
    }
    PressKey(*viewer, VK_DOWN);
    EXPECT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 1; }, 10000)) << "and moves on";
    EXPECT_EQ(viewer->SelectedCount(), 1);
}

TEST_F(ListInput, HideRowsSoFarHidesTheRowsListedWhenTheMenuOpenedNotThoseThatCameWhileItWasOpen) {
    Report(3);
    RightClickRow(*viewer, 0);
    const HWND menu = WaitForOpenMenu(*viewer);
    ASSERT_NE(menu, nullptr);
    // Rows that come while the menu is open, and the view waits for it.
    for (int i = 0; i < 2; ++i) {
        windows.push_back(std::make_unique<TestWindow>(L"WhileOpen", L"t"));
        viewer->PostNotification(windows.back()->AsWParam());
    }
    ASSERT_TRUE(viewer->WaitForRows(5));
    ASSERT_TRUE(ChooseFromOpenMenu(*viewer, menu, RowMenuIndex(RowChoice::HideRowsSoFar)));
    EXPECT_TRUE(WaitUntil([&] {
        return viewer->Rows() == std::vector<ListRow>{{L"WhileOpen", L"t"}, {L"WhileOpen", L"t"}};
    })) << testing::PrintToString(viewer->RowCount())
        << " rows shown";
}

TEST_F(ListInput, KeysAndClicksWhileTheFormsQueueIsFullOfReportsComeBeforeThemAndNoReportIsLost) {
    // Any program may post reports to the form itself, as many as it likes.
    constexpr int kReports = 30000;
    const std::vector<std::wstring> classes = {L"FloodA", L"FloodB", L"FloodC"};
    for (const std::wstring &name : classes)
        windows.push_back(std::make_unique<TestWindow>(name, L"t"));
    ASSERT_TRUE(FocusTheList(*viewer));
    struct Case {
        const char *name;
        std::function<void()> input;
    };
    const Case cases[] = {
        {"the up arrow, typed", [&] { TypeKey(*viewer, 0, VK_UP); }},
        {"a click on the top row in view, posted",
         [&] { ClickRow(*viewer, viewer->TopIndex(), kTitleCellX); }},
    };
    int total = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < kReports; ++i)
            viewer->PostNotification(windows[static_cast<std::size_t>(i) % 3]->AsWParam());
        total += kReports;
        // Once the form is seen behind (the list short of the reports), the user acts.
        ASSERT_TRUE(WaitUntil([&] { return viewer->RowCount() > total - kReports + 100; }));
        const int listedBefore = viewer->RowCount();
        c.input();
        ASSERT_TRUE(viewer->WaitForRows(total, 120000)) << "every report is a row";
        const int selected = viewer->SelectedIndex();
        // Answered before most of the reports that waited when it came were read (the list's
        // count lags what was read by a quarter of a second's worth, at most).
        EXPECT_LT(selected, listedBefore + (total - listedBefore) / 2)
            << "the input waited for the reports; " << listedBefore << " rows were listed";
        EXPECT_FALSE(viewer->RowInView(total - 1)) << "and the list stopped following there";
        PressKey(*viewer, VK_END);
        ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == total - 1; }));
    }
    // In their order.
    for (int row = 0; row < total; row += 997)
        EXPECT_EQ(viewer->CellText(row, 0), classes[static_cast<std::size_t>(row) % 3]) << row;
}

TEST_F(ListInput, AThumbDragThatAnotherProgramSendsDoesNotStopTheUpdates) {
    Report(30);
    // Sent from here: the list does not track its bar, whatever the message says.
    SendMessageW(viewer->List(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    for (int i = 0; i < 5; ++i) {
        windows.push_back(std::make_unique<TestWindow>(L"AfterTrack", L"t"));
        viewer->PostNotification(windows.back()->AsWParam());
    }
    EXPECT_TRUE(viewer->WaitForRows(35)) << "the list still takes in new rows";
}
