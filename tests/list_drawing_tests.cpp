// What the list shows on screen after its updates, each of which draws only what it changed:
// the same, pixel for pixel, as the list drawn anew from scratch.
#include "support/list_input.h"
#include "support/screen_pixels.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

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
    return PixelsThatDiffer(updated, redrawn);
}

} // namespace

TEST(ListDrawing, UpdatesDrawWhatAFullRepaintDraws) {
    struct Case {
        const char *name;
        bool allColumns;
        bool highlight; // the class of the second row highlighted, which comes again later
    };
    for (const Case &c :
         {Case{"the two columns", false, false}, Case{"every optional column", true, false},
          Case{"a highlight on", false, true}}) {
        SCOPED_TRACE(c.name);
        const bool allColumns = c.allColumns;
        ViewerProcess viewer = ViewerProcess::Start();
        ASSERT_NE(viewer.Window(), nullptr);
        if (allColumns) {
            ASSERT_TRUE(viewer.ShowAllColumns());
        }
        SetForegroundWindow(viewer.Window());
        ASSERT_TRUE(FocusTheList(viewer));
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
        if (c.highlight) {
            ASSERT_TRUE(ChooseFromRowMenu(viewer, 1, RowChoice::HighlightClass));
            PointerAway();
            // Back to following, which the right-click ended.
            PressKey(viewer, VK_END);
            ASSERT_TRUE(WaitUntil([&] { return viewer.SelectedIndex() == 5; }, 10000));
        }
        EXPECT_EQ(DifferingPixels(viewer), 0u) << "rows added in view";
        report(6, 3);
        ASSERT_TRUE(WaitUntil(
            [&] { return viewer.SelectedIndex() == static_cast<int>(windows.size()) - 1; }, 10000));
        EXPECT_EQ(DifferingPixels(viewer), 0u) << "following at the bottom";
        // Another program moves the focus alone, to the row above the selected one: the next
        // update takes the selection from a row that has not the focus, and draws it unselected.
        LVITEMW focus{};
        focus.stateMask = LVIS_FOCUSED;
        focus.state = LVIS_FOCUSED;
        viewer.SendToListWithItem(LVM_SETITEMSTATE, windows.size() - 2, focus);
        ASSERT_EQ(viewer.FocusedIndex(), static_cast<int>(windows.size()) - 2);
        report(1, 1);
        ASSERT_TRUE(WaitUntil(
            [&] { return viewer.SelectedIndex() == static_cast<int>(windows.size()) - 1; }, 10000));
        EXPECT_EQ(DifferingPixels(viewer), 0u) << "the selection moved from a row without focus";
        // The user reads older rows; new ones come below the view.
        PressKey(viewer, VK_HOME);
        ASSERT_TRUE(WaitUntil([&] { return viewer.TopIndex() == 0; }, 10000));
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

TEST(ListDrawing, AnAddedColumnIsDrawnWithItsValuesAtOnceWhateverItsWidth) {
    ViewerProcess viewer = ViewerProcess::Start();
    ASSERT_NE(viewer.Window(), nullptr);
    std::vector<std::unique_ptr<TestWindow>> windows;
    for (int i = 0; i < 4; ++i) {
        windows.push_back(std::make_unique<TestWindow>(L"Column" + std::to_wstring(i), L"t"));
        viewer.PostNotification(windows.back()->AsWParam());
    }
    ASSERT_TRUE(viewer.WaitForRows(4));
    // PID and Thread, each alone in view right of TITLE; PID is as wide as a column is inserted.
    for (int choice : {2, 3}) {
        SCOPED_TRACE(choice);
        ASSERT_TRUE(viewer.ChooseColumn(true, choice));
        EXPECT_EQ(DifferingPixels(viewer), 0u) << "drawn as a full repaint draws it";
        ASSERT_TRUE(viewer.ChooseColumn(true, choice)); // taken away again
    }
    EXPECT_EQ(viewer.Close(), 0u);
}
