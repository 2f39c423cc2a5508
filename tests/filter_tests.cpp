// Filters as a user sets them, through the real context menu of the real viewer: which rows each
// shows, how they combine, the one on the viewer's own windows, and what the list and the title
// do meanwhile.
#include "support/held_thread.h"
#include "support/held_windows.h"
#include "support/list_input.h"
#include "support/process.h"
#include "support/screen_pixels.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <cwctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

constexpr int kProgramColumn = 2;
constexpr int kPidColumn = 3;

struct Row {
    std::wstring className;
    std::wstring program;
    std::wstring pid;
    bool operator==(const Row &other) const = default;
};

void PrintTo(const Row &row, std::ostream *out) {
    *out << testing::PrintToString(row.className) << "/" << testing::PrintToString(row.program)
         << "/" << testing::PrintToString(row.pid);
}

// The title as the filters make it, apart from the count of reports whose window was gone
// before it was read: on a busy machine a window that goes at once (a host's IME window, the
// viewer's own caption edit) is lost now and then, as documented. `gone` receives that count.
std::wstring Title(const ViewerProcess &viewer, unsigned long *gone = nullptr) {
    wchar_t text[128] = {};
    GetWindowTextW(viewer.Window(), text, 128);
    std::wstring title = text;
    unsigned long count = 0;
    for (const wchar_t *tail : {L" gone before read", L" gone"}) {
        const std::size_t end = title.rfind(tail);
        if (end == std::wstring::npos || end + std::wcslen(tail) != title.size())
            continue;
        std::size_t start = end;
        while (start > 0 && iswdigit(title[start - 1]))
            --start;
        if (start == end || start < 2)
            continue;
        count = std::wcstoul(title.c_str() + start, nullptr, 10);
        // "Form1 - 3 gone before read", or "Form1 - 120 of 5000, 3 gone".
        title = title.compare(start - 2, 2, L", ") == 0 ? title.substr(0, start - 2) + L" shown"
                                                        : title.substr(0, start - 3);
        break;
    }
    if (gone != nullptr)
        *gone = count;
    return title;
}

// Rows of two programs: two processes of test_helper.exe that end right after destroying their
// windows, and this test's own windows, reported by hand.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = std::make_unique<ViewerProcess>(ViewerProcess::Start());
        ASSERT_NE(viewer->Window(), nullptr);
        viewer->ClickStart();
        // Each process is held (its handle) to the test's end: its number is not reused. Its
        // windows wait until they are listed: none is gone before read, on any machine.
        helperOne = std::make_unique<WindowsHeldUntilListed>(L"FilterOne", 2);
        ASSERT_TRUE(helperOne->ReleaseAsListed(*viewer));
        helperTwo = std::make_unique<WindowsHeldUntilListed>(L"FilterTwo", 1);
        ASSERT_TRUE(helperTwo->ReleaseAsListed(*viewer));
        // Stopped first: the menus would be rows of the viewer's own.
        viewer->ClickStop();
        Post(L"TestA");
        Post(L"TestA");
        Post(L"TestB");
        ASSERT_TRUE(WaitUntil([&] { return RowOf(L"TestB") >= 0; }));
        ASSERT_TRUE(viewer->ChooseColumn(true, 1)); // Program
        ASSERT_TRUE(viewer->ChooseColumn(true, 2)); // PID
        pidOne = std::to_wstring(helperOne->Process().Id());
        pidTwo = std::to_wstring(helperTwo->Process().Id());
        // Named, though each ended right after its windows.
        ASSERT_TRUE(WaitUntil([&] {
            all = Rows();
            return Named(L"FilterOne0") && Named(L"FilterOne1") && Named(L"FilterTwo0");
        })) << testing::PrintToString(all);
        ASSERT_EQ(Title(*viewer), L"Form1");
    }

    void Post(const std::wstring &className) {
        windows.push_back(std::make_unique<TestWindow>(className, L"t"));
        viewer->PostNotification(windows.back()->AsWParam());
    }

    int RowOf(const std::wstring &className) const {
        for (int row = 0; row < viewer->RowCount(); ++row) {
            if (viewer->CellText(row, 0) == className)
                return row;
        }
        return -1;
    }

    bool Named(const std::wstring &className) const {
        for (const Row &row : all) {
            if (row.className == className)
                return row.program == L"test_helper.exe";
        }
        return false;
    }

    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (int row = 0; row < viewer->RowCount(); ++row)
            rows.push_back({viewer->CellText(row, 0), viewer->CellText(row, kProgramColumn),
                            viewer->CellText(row, kPidColumn)});
        return rows;
    }

    std::vector<Row> AllWhere(const std::function<bool(const Row &)> &shown) const {
        std::vector<Row> rows;
        for (const Row &row : all) {
            if (shown(row))
                rows.push_back(row);
        }
        return rows;
    }

    // Right-clicks the row of `className` (brought into view first) and chooses `choice`.
    bool Choose(const std::wstring &className, RowChoice choice) {
        const int row = RowOf(className);
        if (row < 0)
            return false;
        SendMessageW(viewer->List(), LVM_ENSUREVISIBLE, row, FALSE);
        return ChooseFromRowMenu(*viewer, row, choice);
    }

    bool ShowsExactly(const std::vector<Row> &expected) {
        std::vector<Row> shown;
        const bool same = WaitUntil([&] { return (shown = Rows()) == expected; }, 10000);
        EXPECT_TRUE(same) << "shown: " << testing::PrintToString(shown)
                          << "\nexpected: " << testing::PrintToString(expected);
        return same;
    }

    std::unique_ptr<ViewerProcess> viewer;
    std::unique_ptr<WindowsHeldUntilListed> helperOne, helperTwo;
    std::wstring pidOne, pidTwo;
    std::vector<std::unique_ptr<TestWindow>> windows;
    std::vector<Row> all;
};

} // namespace

TEST_F(FilterTest, EachFilterShowsItsRowsInOrderAndShowAllRowsBringsEveryRowBack) {
    const std::wstring helper = L"test_helper.exe";
    struct Case {
        const char *name;
        const wchar_t *onRow;
        RowChoice choice;
        std::function<bool(const Row &)> shown;
    };
    const Case cases[] = {
        {"Show only the program", L"FilterOne0", RowChoice::ShowOnlyProgram,
         [&](const Row &row) { return row.program == helper; }},
        {"Hide the program", L"FilterTwo0", RowChoice::HideProgram,
         [&](const Row &row) { return row.program != helper; }},
        {"Hide a process", L"FilterOne1", RowChoice::HideProcess,
         [&](const Row &row) { return row.pid != pidOne; }},
        {"Show only a process", L"FilterTwo0", RowChoice::ShowOnlyProcess,
         [&](const Row &row) { return row.pid == pidTwo; }},
        {"Hide a class", L"TestA", RowChoice::HideClass,
         [&](const Row &row) { return row.className != L"TestA"; }},
        {"Hide rows so far", L"TestB", RowChoice::HideRowsSoFar, [](const Row &) { return false; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Choose(c.onRow, c.choice));
        const std::vector<Row> expected = AllWhere(c.shown);
        ASSERT_LT(expected.size(), all.size());
        ShowsExactly(expected);
        const std::wstring title = L"Form1 - " + std::to_wstring(expected.size()) + L" of " +
                                   std::to_wstring(all.size()) + L" shown";
        EXPECT_TRUE(WaitUntil([&] { return Title(*viewer) == title; }, 10000))
            << testing::PrintToString(Title(*viewer));
        // From the keyboard, on the selected row: none when none is shown.
        ASSERT_TRUE(
            ChooseFromMenuEnd(*viewer, RowChoice::ShowAllRows, -1, RowMenu{!expected.empty()}));
        ShowsExactly(all);
        EXPECT_TRUE(WaitUntil([&] { return Title(*viewer) == L"Form1"; }, 10000)) << "rows kept";
    }

    // Rows so far hidden, the rows that come after are shown, and followed.
    ASSERT_TRUE(Choose(L"TestB", RowChoice::HideRowsSoFar));
    ASSERT_TRUE(ShowsExactly({}));
    Post(L"TestAfter");
    ASSERT_TRUE(WaitUntil([&] { return viewer->RowCount() == 1; }, 10000));
    EXPECT_EQ(viewer->CellText(0, 0), L"TestAfter");
    EXPECT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 0; }, 10000));
}

TEST_F(FilterTest, FiltersCombineAndEachIsTakenAwayAloneFromTheFiltersMenu) {
    // Shown: a row that matches every Show only and no Hide.
    ASSERT_TRUE(Choose(L"FilterOne0", RowChoice::ShowOnlyProgram));
    ASSERT_TRUE(Choose(L"FilterOne0", RowChoice::HideProcess));
    ShowsExactly(AllWhere(
        [&](const Row &row) { return row.program == L"test_helper.exe" && row.pid != pidOne; }));
    // Filters: the viewer's own windows, Show only, Hide process. The Show only taken away.
    ASSERT_TRUE(ChooseFromMenuEnd(*viewer, RowChoice::Filters, 1));
    ShowsExactly(AllWhere([&](const Row &row) { return row.pid != pidOne; }));
    ASSERT_TRUE(ChooseFromMenuEnd(*viewer, RowChoice::Filters, 1));
    ShowsExactly(all);
    EXPECT_TRUE(WaitUntil([&] { return Title(*viewer) == L"Form1"; }, 10000));
}

TEST_F(FilterTest, TheViewersOwnWindowsAreHiddenUntilThatFilterIsTakenAwayAndNeverCounted) {
    const std::wstring viewerPid = std::to_wstring(viewer->Process().Id());
    const auto ownRows = [&] {
        const std::vector<Row> rows = Rows();
        return std::count_if(rows.begin(), rows.end(),
                             [&](const Row &row) { return row.pid == viewerPid; });
    };
    const auto gone = [&] {
        unsigned long count = 0;
        Title(*viewer, &count);
        return count;
    };
    viewer->ClickStart();
    const unsigned long goneAtStart = gone();
    // On a busy machine every one of the viewer's own windows may go before its report is read,
    // as documented; then the filter goes back on and the viewer makes its windows again.
    long made = 0;
    std::wstring marker;
    for (int round = 0; round < 10; ++round) {
        const unsigned long goneBefore = gone();
        // The viewer's own menu, and its caption edit, destroyed while the hook runs.
        PostMessageW(viewer->List(), WM_KEYDOWN, VK_APPS, 0);
        const HWND menu = WaitForOpenMenu(*viewer);
        ASSERT_NE(menu, nullptr);
        PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        // Gone, not only hidden: its report comes before the marker's.
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(menu); }, 10000));
        SetForegroundWindow(viewer->Window());
        PressKey(*viewer, VK_F2);
        HWND edit = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (edit = ListView_GetEditControl(viewer->List())); }));
        // To the edit itself: it may not have the focus yet.
        PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(edit); }, 10000));
        made += 2;
        // After them, by the hook's path as theirs: a report the test posts to the form could
        // come before the reader has handed theirs over.
        marker = L"OwnMark" + std::to_wstring(round);
        WindowsHeldUntilListed after(marker, 1);
        ASSERT_TRUE(after.ReleaseAsListed(*viewer));
        marker += L"0";
        Sleep(300);
        for (const Row &row : Rows())
            EXPECT_NE(row.pid, viewerPid) << testing::PrintToString(row);
        EXPECT_EQ(Title(*viewer), L"Form1") << "the viewer's own rows are not counted";

        // Taken away (the first of the filters): the rows were kept, and are shown in their
        // place, before the marker; or each of this round's windows was counted gone.
        ASSERT_TRUE(ChooseFromMenuEnd(*viewer, RowChoice::Filters, 0));
        const auto ownBeforeMarker = [&] {
            const int at = RowOf(marker);
            const std::vector<Row> rows = Rows();
            for (int i = 0; i < at && i < static_cast<int>(rows.size()); ++i) {
                if (rows[i].pid == viewerPid)
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(WaitUntil([&] { return ownBeforeMarker() || gone() >= goneBefore + 2; }))
            << testing::PrintToString(Rows()) << testing::PrintToString(Title(*viewer));
        if (ownBeforeMarker())
            break;
        ASSERT_TRUE(ChooseFromMenuEnd(*viewer, RowChoice::Filters, 0)) << "back on";
        ASSERT_TRUE(WaitUntil([&] { return ownRows() == 0; })) << "hidden again";
    }
    ASSERT_TRUE(WaitUntil([&] { return ownRows() >= 1; })) << "some own row was read in 10 rounds";
    // Every window made is listed or counted gone.
    EXPECT_TRUE(WaitUntil([&] {
        return ownRows() + static_cast<long>(gone() - goneAtStart) >= made;
    })) << testing::PrintToString(Rows())
        << testing::PrintToString(Title(*viewer));
    const std::vector<Row> rows = Rows();
    const auto own = [&](const wchar_t *className) {
        return std::any_of(rows.begin(), rows.end(), [&](const Row &row) {
            return row.pid == viewerPid && row.className == className;
        });
    };
    EXPECT_TRUE(own(L"#32768") || gone() > goneAtStart) << testing::PrintToString(rows);
    EXPECT_TRUE(own(L"Edit") || gone() > goneAtStart)
        << "neither listed nor counted gone before read: " << testing::PrintToString(rows);
    EXPECT_EQ(Title(*viewer), L"Form1");
    viewer->ClickStop();
}

TEST_F(FilterTest, WithAFilterOnTheListFollowsTheNewestShownRowAndCopiesTheShownRows) {
    ASSERT_TRUE(Choose(L"TestA", RowChoice::HideClass));
    ShowsExactly(AllWhere([](const Row &row) { return row.className != L"TestA"; }));
    // Typing jumps to a shown row: Zed comes after two hidden rows of TestA.
    Post(L"Zed");
    ASSERT_TRUE(WaitUntil([&] { return RowOf(L"Zed") >= 0; }));
    PressKey(*viewer, VK_HOME);
    PostMessageW(viewer->List(), WM_CHAR, L'Z', 1); // a repeat count of 1, as typed
    EXPECT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == RowOf(L"Zed"); }, 10000))
        << viewer->SelectedIndex() << " for " << RowOf(L"Zed");

    // Following again from the newest shown row; the new rows are hidden or followed.
    SetForegroundWindow(viewer->Window());
    PressKey(*viewer, VK_END);
    Post(L"TestNewB");
    Post(L"TestA");
    Post(L"TestA");
    ASSERT_TRUE(WaitUntil([&] { return RowOf(L"TestNewB") >= 0; }));
    Sleep(300);
    const int last = viewer->RowCount() - 1;
    EXPECT_EQ(viewer->CellText(last, 0), L"TestNewB");
    EXPECT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == last; }, 10000));
    EXPECT_TRUE(viewer->RowInView(last));
    EXPECT_EQ(viewer->SelectedCount(), 1);

    // An older row selected stays selected, and in view, when a filter change keeps it.
    const int older = RowOf(L"FilterTwo0");
    ClickRow(*viewer, older);
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == older; }, 10000));
    ASSERT_TRUE(Choose(L"FilterOne0", RowChoice::HideProcess));
    ASSERT_TRUE(WaitUntil([&] { return RowOf(L"FilterOne0") < 0; }, 10000));
    // The right-click selected FilterOne0, now hidden: the nearest shown row after it has the
    // selection, FilterTwo0 (or, when a window of the first helper was gone before its owner was
    // read, that row: its process is not known to be the hidden one).
    std::wstring nearest;
    for (std::size_t i = 1; i < all.size() && nearest.empty(); ++i) {
        if (all[i].pid != pidOne && all[i].className != L"TestA")
            nearest = all[i].className;
    }
    EXPECT_EQ(viewer->CellText(viewer->SelectedIndex(), 0), nearest);
    EXPECT_TRUE(viewer->RowInView(viewer->SelectedIndex()));
    // Hidden itself: the selection goes to the nearest shown row.
    ASSERT_TRUE(Choose(L"FilterTwo0", RowChoice::HideProcess));
    ASSERT_TRUE(WaitUntil([&] { return RowOf(L"FilterTwo0") < 0; }, 10000));
    EXPECT_EQ(viewer->SelectedCount(), 1);

    // Copy all rows: the header line, then the rows shown, in order.
    ASSERT_TRUE(ChooseFromContextMenu(*viewer, 1));
    std::wstring expected = L"CLASS\tTITLE\tPROGRAM\tPID\r\n";
    for (int row = 0; row < viewer->RowCount(); ++row)
        expected += viewer->CellText(row, 0) + L"\t" + viewer->CellText(row, 1) + L"\t" +
                    viewer->CellText(row, 2) + L"\t" + viewer->CellText(row, 3) + L"\r\n";
    EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == expected; }, 10000))
        << testing::PrintToString(ClipboardText()) << "\n"
        << testing::PrintToString(expected);
}

TEST(FilterNames, ProgramsThatEndRightAfterDestroyingAWindowAreNamed) {
    ViewerProcess viewer = ViewerProcess::Start();
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(viewer.ChooseColumn(true, 1)); // Program
    viewer.ClickStart();
    constexpr int kPrograms = 12;
    {
        // The window's thread takes their rows only once every one of them is gone for good. It
        // is held while it waits for messages, holding no lock that the reader may need.
        ASSERT_TRUE(viewer.Responds());
        Sleep(300);
        HeldThread held(viewer.Window());
        ASSERT_TRUE(held.Held());
        for (int i = 0; i < kPrograms; ++i) {
            ChildProcess brief = ChildProcess::Start(
                L"test_helper.exe", L"destroy 1 Brief" + std::to_wstring(i) + L"x 30 0", true);
            brief.ReadAllOutput(20000);
            brief.Wait(5000);
        }
    }
    viewer.ClickStop();
    for (int i = 0; i < kPrograms; ++i) {
        const std::wstring className = L"Brief" + std::to_wstring(i) + L"x0";
        std::wstring program;
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (int row = 0; row < viewer.RowCount(); ++row) {
                    if (viewer.CellText(row, 0) == className)
                        program = viewer.CellText(row, 2);
                }
                return program == L"test_helper.exe";
            },
            10000))
            << className << ": " << testing::PrintToString(program);
    }
}

TEST_F(FilterTest, HighlightsColourTheirRowsAloneAndOutlastShowAllRows) {
    // Which colour marks a row is the form layer's to say; here, that it stands out.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const std::wstring ownPid = std::to_wstring(GetCurrentProcessId());
    // The rows drawn in another colour than the list's, behind a short title; the selected row,
    // drawn as selected whatever it is, apart.
    COLORREF selectedColour = CLR_INVALID;
    COLORREF markedColour = CLR_INVALID;
    const auto markedRows = [&] {
        std::vector<Row> rows;
        const int selected = viewer->SelectedIndex();
        for (int row = 0; row < viewer->RowCount(); ++row) {
            SendMessageW(viewer->List(), LVM_ENSUREVISIBLE, row, FALSE);
            viewer->Responds();
            UpdateWindow(viewer->List());
            const RECT rect = viewer->ItemRect(row);
            POINT at{200, (rect.top + rect.bottom) / 2};
            ClientToScreen(viewer->List(), &at);
            const COLORREF colour = ScreenColour(at);
            if (row == selected) {
                selectedColour = colour;
            } else if (colour != window) {
                markedColour = colour;
                rows.push_back(all[static_cast<std::size_t>(row)]);
            }
        }
        return rows;
    };
    const auto marksExactly = [&](const std::function<bool(const Row &)> &highlighted) {
        const int selected = viewer->SelectedIndex();
        std::vector<Row> expected;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (static_cast<int>(i) != selected && highlighted(all[i]))
                expected.push_back(all[i]);
        }
        std::vector<Row> shown;
        const bool same = WaitUntil([&] { return (shown = markedRows()) == expected; }, 10000);
        EXPECT_TRUE(same) << "marked: " << testing::PrintToString(shown)
                          << "\nexpected: " << testing::PrintToString(expected);
        // Drawn as selected, or plain while the list lacks the focus: never as highlighted.
        EXPECT_NE(selectedColour, markedColour) << "the selected row is drawn as selected";
        EXPECT_EQ(Title(*viewer), L"Form1") << "highlights change no count";
    };
    const auto isClassB = [](const Row &row) { return row.className == L"TestB"; };
    const auto ofOne = [&](const Row &row) { return row.pid == pidOne; };
    const auto ofHelper = [](const Row &row) { return row.program == L"test_helper.exe"; };

    ASSERT_TRUE(Choose(L"TestB", RowChoice::HighlightClass));
    marksExactly(isClassB);
    ASSERT_TRUE(Choose(L"FilterOne1", RowChoice::HighlightProcess));
    marksExactly([&](const Row &row) { return isClassB(row) || ofOne(row); });
    ASSERT_TRUE(Choose(L"TestA", RowChoice::HighlightProgram));
    marksExactly([&](const Row &row) { return row.pid == ownPid || ofOne(row); });
    // A filter on and "Show all rows": every row back, every highlight kept.
    ASSERT_TRUE(Choose(L"TestA", RowChoice::HideClass));
    ASSERT_TRUE(ChooseFromMenuEnd(*viewer, RowChoice::ShowAllRows));
    ShowsExactly(all);
    marksExactly([&](const Row &row) { return row.pid == ownPid || ofOne(row); });
    // Taken away from "Highlights" (the class, the process, the program): the process; chosen
    // again, checked: the program.
    ASSERT_TRUE(ChooseFromMenuEnd(*viewer, RowChoice::Highlights, 1));
    marksExactly([&](const Row &row) { return row.pid == ownPid; });
    ASSERT_TRUE(Choose(L"TestB", RowChoice::HighlightProgram));
    marksExactly(isClassB);
    ASSERT_TRUE(Choose(L"FilterTwo0", RowChoice::HighlightProgram));
    marksExactly([&](const Row &row) { return isClassB(row) || ofHelper(row); });
}
