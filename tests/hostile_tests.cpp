// The real viewer driven by another program that means it harm: messages to its list that carry
// no pointer, notifications posted to its windows. It must raise no access violation, keep
// answering and keep every row it has.
#include "support/fault_watch.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

class HostileNeighbour : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = std::make_unique<ViewerProcess>(ViewerProcess::Start());
        ASSERT_NE(viewer->Window(), nullptr);
        watch = std::make_unique<AccessViolationWatch>(viewer->Process().Id());
        ASSERT_TRUE(watch->Attached());
    }
    void TearDown() override {
        if (watch != nullptr) {
            EXPECT_EQ(watch->Count(), 0) << "access violations in the viewer";
        }
        watch.reset();
    }

    // Reports `count` windows of the test's own, waits for their rows, and returns what the list
    // must show from then on.
    void Report(int count, const std::wstring &prefix) {
        for (int i = 0; i < count; ++i) {
            windows.push_back(std::make_unique<TestWindow>(prefix + std::to_wstring(i), L"intact"));
            expected.push_back({prefix + std::to_wstring(i), L"intact"});
            viewer->PostNotification(windows.back()->AsWParam());
        }
        // The list may claim any count until the viewer brings it up to date.
        const auto rows = static_cast<int>(expected.size());
        ASSERT_TRUE(WaitUntil([&] { return viewer->RowCount() == rows; }, 5000));
    }

    // The count raised beyond the rows, and a label edited on an item past them.
    void EditPastTheRows() const {
        HWND list = viewer->List();
        const auto rows = static_cast<WPARAM>(expected.size());
        SendMessageW(list, LVM_SETITEMCOUNT, rows + 50, 0);
        SetForegroundWindow(viewer->Window());
        auto edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_EDITLABELW, rows + 20, 0));
        EXPECT_EQ(edit, nullptr) << "no edit begins on an item that holds no row";
        if (edit != nullptr) {
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Forged"));
            SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        }
        // Drawing asks the list about every item it now believes in.
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }

    std::unique_ptr<ViewerProcess> viewer;
    std::unique_ptr<AccessViolationWatch> watch;
    std::vector<std::unique_ptr<TestWindow>> windows;
    std::vector<ListRow> expected;
};

} // namespace

TEST_F(HostileNeighbour, ListMessagesFromOutsideLeaveTheRowsAsTheyAre) {
    EditPastTheRows(); // on the empty list
    Report(3, L"Before");
    EditPastTheRows();
    LVITEMW item{};
    item.iItem = 1;
    viewer->SendToListWithItem(LVM_INSERTITEMW, 0, item);
    SendMessageW(viewer->List(), LVM_DELETEALLITEMS, 0, 0);
    EXPECT_TRUE(viewer->Responds());

    // The next report shows every row again, as it was.
    Report(1, L"After");
    EXPECT_EQ(viewer->Rows(), expected);
    EXPECT_EQ(viewer->SelectedIndex(), 3);
    EXPECT_TRUE(viewer->Responds());
}

TEST_F(HostileNeighbour, PostedNotificationsAreDroppedWhereverTheyArePosted) {
    Report(1, L"Before");
    for (HWND window : {viewer->Window(), viewer->List(), viewer->Button(L"Start Hook")})
        PostMessageW(window, WM_NOTIFY, 0, 0x10);
    Report(1, L"After");
    EXPECT_EQ(viewer->Rows(), expected);
    EXPECT_TRUE(viewer->Responds());
}
