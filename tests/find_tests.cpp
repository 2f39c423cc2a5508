// Finding rows in the real viewer as a user does: Ctrl+F and the system's own Find dialog, Enter
// and Esc in it, F3 and Shift+F3 with it closed, and F3 over highlighted rows.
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

// The Find dialog's own controls.
constexpr int kFindText = 0x480;  // edt1
constexpr int kMatchCase = 0x411; // chx2
constexpr int kUp = 0x420;        // rad1
constexpr int kDown = 0x421;      // rad2

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

class FindTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = std::make_unique<ViewerProcess>(ViewerProcess::Start());
        ASSERT_NE(viewer->Window(), nullptr);
        PointerAway();
    }

    void Post(const std::wstring &className, const std::wstring &title) {
        windows.push_back(std::make_unique<TestWindow>(className, title));
        viewer->PostNotification(windows.back()->AsWParam());
    }

    HWND OpenDialog() {
        TypeKey(*viewer, VK_CONTROL, 'F');
        return ViewerDialog(*viewer, L"Find");
    }

    // Enter in the dialog's text, as the user presses it there; the viewer has then searched.
    void PressInDialog(HWND dialog, UINT key) {
        const HWND edit = GetDlgItem(dialog, kFindText);
        PostMessageW(edit, WM_KEYDOWN, key, 0);
        PostMessageW(edit, WM_KEYUP, key, 0xC0000000);
        viewer->Responds();
    }

    // The row selected, focused as well, or -2 when the two differ.
    int Selected() {
        const int selected = viewer->SelectedIndex();
        return viewer->FocusedIndex() == selected ? selected : -2;
    }

    // Whether `row` is selected and focused within ten seconds: a key posted or typed is handled
    // after the messages this test sends to ask, so its effect is waited for. A key that moves
    // nothing is handled before the next one, which a later step waits for.
    testing::AssertionResult SelectedBecomes(int row) {
        if (WaitUntil([&] { return Selected() == row; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "selected " << Selected() << ", not " << row;
    }

    // The viewer's "not found" message, closed again; empty when none came.
    std::wstring NotFoundMessage() {
        const HWND box = ViewerDialog(*viewer, L"Velloran", 5000);
        if (box == nullptr)
            return {};
        const std::wstring text = TextOf(GetDlgItem(box, 0xFFFF));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        WaitUntil([&] { return !IsWindow(box); }, 5000);
        return text;
    }

    std::unique_ptr<ViewerProcess> viewer;
    std::vector<std::unique_ptr<TestWindow>> windows;
};

} // namespace

TEST_F(FindTest, FindNextGoesFromTheSelectedRowEitherWayInEveryShownCellAndNeverWraps) {
    const std::vector<std::pair<std::wstring, std::wstring>> rows = {
        {L"FindFirst", L"an apple"}, {L"FindSecond", L"pear"},      {L"FindThird", L"Apple pie"},
        {L"FindFourth", L"plum"},    {L"FindHidden", L"apple too"}, {L"FindFifth", L"APPLE"},
        {L"FindLast", L"grape"}};
    for (const auto &[className, title] : rows)
        Post(className, title);
    ASSERT_TRUE(viewer->WaitForRows(static_cast<int>(rows.size())));
    ClickRow(*viewer, 1);
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 1; }));

    const HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr) << "Ctrl+F opens the Find dialog";
    SetDlgItemTextW(dialog, kFindText, L"apple");
    struct Step {
        const char *name;
        int control; // clicked first, or 0
        const wchar_t *text;
        int selected; // -1: not found, and the selection stays
    };
    const Step steps[] = {
        {"down, from the selected row", 0, nullptr, 2},
        {"down again", 0, nullptr, 4},
        {"without case", 0, nullptr, 5},
        {"no wrap at the end", 0, nullptr, -1},
        {"up", kUp, nullptr, 4},
        {"match case, up", kMatchCase, L"Apple", 2},
        {"match case, nothing above", 0, nullptr, -1},
        {"match case, down", kDown, L"APPLE", 5},
        {"a part of the class", 0, L"Four", -1},
        {"up to the class", kUp, nullptr, 3},
    };
    int selected = 1;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.control != 0)
            SendMessageW(GetDlgItem(dialog, step.control), BM_CLICK, 0, 0);
        if (step.text != nullptr)
            SetDlgItemTextW(dialog, kFindText, step.text);
        PressInDialog(dialog, VK_RETURN);
        if (step.selected < 0) {
            EXPECT_EQ(NotFoundMessage(),
                      L"Cannot find \"" + TextOf(GetDlgItem(dialog, kFindText)) + L"\"");
        } else {
            selected = step.selected;
        }
        EXPECT_TRUE(SelectedBecomes(selected));
    }

    // Hidden rows are never found; a row found below the view is brought into it, and new rows
    // leave it selected.
    SendMessageW(GetDlgItem(dialog, kMatchCase), BM_CLICK, 0, 0);
    SendMessageW(GetDlgItem(dialog, kDown), BM_CLICK, 0, 0);
    ASSERT_TRUE(ChooseFromRowMenu(*viewer, 4, RowChoice::HideClass));
    ASSERT_TRUE(WaitUntil([&] { return viewer->CellText(4, 0) == L"FindFifth"; }));
    for (int i = 0; i < 40; ++i)
        Post(L"FindFiller", L"filler");
    Post(L"FindNeedle", L"needle");
    const int needle = static_cast<int>(rows.size()) - 1 + 40;
    ASSERT_TRUE(viewer->WaitForRows(needle + 1)) << "rows keep coming while the dialog is open";
    ClickRow(*viewer, 0);
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 0; }));
    SetDlgItemTextW(dialog, kFindText, L"APPLE");
    for (int expected : {2, 4}) {
        PressInDialog(dialog, VK_RETURN);
        EXPECT_TRUE(SelectedBecomes(expected)) << "over the hidden row";
    }
    SetDlgItemTextW(dialog, kFindText, L"needle");
    PressInDialog(dialog, VK_RETURN);
    EXPECT_TRUE(SelectedBecomes(needle));
    EXPECT_TRUE(viewer->RowInView(needle));
    // Found while the list follows the newest row, from below: following stops there.
    Post(L"FindAfter", L"after");
    ASSERT_TRUE(viewer->WaitForRows(needle + 2));
    PressKey(*viewer, VK_END);
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == needle + 1; }));
    SendMessageW(GetDlgItem(dialog, kUp), BM_CLICK, 0, 0);
    PressInDialog(dialog, VK_RETURN);
    EXPECT_TRUE(SelectedBecomes(needle));
    Post(L"FindLater", L"later");
    ASSERT_TRUE(viewer->WaitForRows(needle + 3));
    viewer->Responds();
    EXPECT_TRUE(SelectedBecomes(needle)) << "following stopped at the row found";
    SendMessageW(GetDlgItem(dialog, kDown), BM_CLICK, 0, 0);

    // A cell of a column the list shows: a window's handle, once the Window column is on.
    ASSERT_TRUE(viewer->ChooseColumn(true, 4));
    const std::wstring handle = viewer->CellText(3, 2);
    ASSERT_EQ(handle.size(), 8u);
    ClickRow(*viewer, 0);
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 0; }));
    SetDlgItemTextW(dialog, kFindText, handle.c_str());
    PressInDialog(dialog, VK_RETURN);
    EXPECT_TRUE(SelectedBecomes(3));

    // Esc closes the dialog; F3 and Shift+F3 then find the next and the previous match.
    PressInDialog(dialog, VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); })) << "Esc closes it";
    ClickRow(*viewer, 0);
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 0; }));
    ASSERT_TRUE(viewer->ChooseColumn(true, 4)); // the Window column off again
    TypeKey(*viewer, 0, VK_F3);
    EXPECT_TRUE(SelectedBecomes(0)) << "the handle is no longer shown";
    EXPECT_EQ(NotFoundMessage(), L"Cannot find \"" + handle + L"\"");
    // Back to the text: Ctrl+F again shows the last one.
    const HWND again = OpenDialog();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(again, kFindText)), handle);
    SetDlgItemTextW(again, kFindText, L"apple");
    PressInDialog(again, VK_RETURN);
    EXPECT_TRUE(SelectedBecomes(2));
    PressInDialog(again, VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(again); }));
    TypeKey(*viewer, 0, VK_F3);
    EXPECT_TRUE(SelectedBecomes(4));
    TypeKey(*viewer, VK_SHIFT, VK_F3);
    EXPECT_TRUE(SelectedBecomes(2));
    TypeKey(*viewer, VK_SHIFT, VK_F3);
    EXPECT_TRUE(SelectedBecomes(0));
    EXPECT_EQ(viewer->Close(), 0u);
}

TEST_F(FindTest, WithNoTextF3OpensTheDialogOrWithAHighlightGoesToTheNextHighlightedRow) {
    for (const wchar_t *className : {L"MarkA", L"MarkB", L"MarkA", L"MarkC", L"MarkA", L"MarkD"})
        Post(className, L"t");
    ASSERT_TRUE(viewer->WaitForRows(6));
    ClickRow(*viewer, 1);
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 1; }));
    // With no text and no highlight, F3 asks for a text.
    TypeKey(*viewer, 0, VK_F3);
    const HWND dialog = ViewerDialog(*viewer, L"Find");
    ASSERT_NE(dialog, nullptr);
    PressInDialog(dialog, VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));

    ASSERT_TRUE(ChooseFromRowMenu(*viewer, 0, RowChoice::HighlightClass));
    ClickRow(*viewer, 1);
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 1; }));
    for (int expected : {2, 4, 4}) {
        TypeKey(*viewer, 0, VK_F3);
        EXPECT_TRUE(SelectedBecomes(expected));
    }
    EXPECT_EQ(ViewerDialog(*viewer, L"Find", 500), nullptr) << "no dialog with a highlight on";
    for (int expected : {2, 0, 0}) {
        TypeKey(*viewer, VK_SHIFT, VK_F3);
        EXPECT_TRUE(SelectedBecomes(expected));
    }
    EXPECT_EQ(viewer->Close(), 0u);
}
