// The viewer as a user's program meets it: its own process, its window, and notifications
// posted by hand.
#include "support/held_windows.h"
#include "support/pe_image.h"
#include "support/helper_output.h"
#include "support/process.h"
#include "support/test_windows.h"
#include "support/list_input.h"
#include "support/viewer_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <psapi.h>

#include <cwchar>
#include <functional>
#include <memory>

using namespace testing_support;

namespace {

RECT ChildRect(HWND parent, HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

void ExpectPlace(HWND parent, HWND child, int left, int top, int width, int height) {
    ASSERT_NE(child, nullptr);
    const RECT rect = ChildRect(parent, child);
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, height);
}

std::wstring ModulePathIn(DWORD processId, const wchar_t *baseName) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    HMODULE modules[512];
    DWORD needed = 0;
    std::wstring found;
    if (process != nullptr && EnumProcessModules(process, modules, sizeof(modules), &needed)) {
        for (DWORD i = 0; i < needed / sizeof(HMODULE); ++i) {
            wchar_t name[MAX_PATH], path[MAX_PATH];
            GetModuleBaseNameW(process, modules[i], name, MAX_PATH);
            if (lstrcmpiW(name, baseName) == 0 &&
                GetModuleFileNameExW(process, modules[i], path, MAX_PATH))
                found = path;
        }
    }
    if (process != nullptr)
        CloseHandle(process);
    return found;
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = std::make_unique<ViewerProcess>(ViewerProcess::Start());
        ASSERT_NE(viewer->Window(), nullptr) << "the viewer's window did not appear";
        ASSERT_NE(viewer->List(), nullptr);
    }

    std::unique_ptr<ViewerProcess> viewer;
};

} // namespace

TEST(ViewerFile, IsA32BitGuiProgramWithItsManifest) {
    const PeImage image = ReadPeImage(SiblingPath(L"Velloran.exe"));
    ASSERT_TRUE(image.valid);
    EXPECT_EQ(image.machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(image.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    EXPECT_FALSE(image.isDll);
    EXPECT_TRUE(image.largeAddressAware) << "its rows may take more than 2 GB on 64-bit Windows";
    // Nothing to put beside it but the hook library: the C++ runtime is linked in.
    for (const auto &[dll, functions] : image.imports) {
        EXPECT_TRUE(dll.find("LIBSTDC++") == std::string::npos &&
                    dll.find("LIBGCC") == std::string::npos &&
                    dll.find("WINPTHREAD") == std::string::npos)
            << dll;
    }
    const std::string manifest = ReadManifest(SiblingPath(L"Velloran.exe"));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
}

TEST_F(ViewerTest, LoadsCommonControlsSixFromTheSideBySideStore) {
    const std::wstring path = ModulePathIn(viewer->Process().Id(), L"comctl32.dll");
    ASSERT_FALSE(path.empty());
    std::wstring lower = path;
    CharLowerW(lower.data());
    EXPECT_NE(lower.find(L"winsxs"), std::wstring::npos) << path.c_str();
    EXPECT_NE(lower.find(L"common-controls"), std::wstring::npos) << path.c_str();
}

TEST_F(ViewerTest, WindowIsLaidOutAsItsResourceSays) {
    HWND form = viewer->Window();
    wchar_t text[64] = {};
    GetWindowTextW(form, text, 64);
    EXPECT_STREQ(text, L"Form1");

    const auto style = static_cast<DWORD>(GetWindowLongW(form, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(form, GWL_EXSTYLE));
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & (WS_HSCROLL | WS_VSCROLL));
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST) << "stays on top";
    EXPECT_TRUE(exStyle & WS_EX_APPWINDOW) << "main form on the taskbar";

    RECT client;
    GetClientRect(form, &client);
    EXPECT_EQ(client.right, 334);
    EXPECT_EQ(client.bottom, 204);

    HWND start = viewer->Button(L"Start Hook");
    HWND stop = viewer->Button(L"StopHook");
    ExpectPlace(form, start, 10, 8, 75, 25);
    ExpectPlace(form, stop, 90, 8, 75, 25);
    ExpectPlace(form, viewer->List(), 0, 38, 334, 166);

    // Tab order: Start Hook, StopHook, the list.
    EXPECT_EQ(GetWindow(form, GW_CHILD), start);
    EXPECT_EQ(GetWindow(start, GW_HWNDNEXT), stop);
    EXPECT_EQ(GetWindow(stop, GW_HWNDNEXT), viewer->List());
    for (HWND child : {start, stop, viewer->List()})
        EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ViewerTest, ListIsASingleSelectionReportWithTwoColumns) {
    HWND list = viewer->List();
    const auto style = static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE));
    EXPECT_EQ(style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
    EXPECT_TRUE(style & LVS_SINGLESEL);
    EXPECT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_GRIDLINES);
    EXPECT_EQ(viewer->RowCount(), 0);
    // The vertical bar was shown, then the style word read before it written back: the bar's
    // room stays taken, though the style no longer names a bar.
    EXPECT_FALSE(style & (WS_VSCROLL | WS_HSCROLL));
    RECT client;
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, 334 - 2 * GetSystemMetrics(SM_CXEDGE) - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(client.bottom, 166 - 2 * GetSystemMetrics(SM_CYEDGE));

    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 130);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 151);
    // The captions, read from the header control; they begin with a space.
    for (const auto &[index, caption] : {std::pair{0, L" CLASS"}, std::pair{1, L" TITLE"}}) {
        DWORD processId = viewer->Process().Id();
        HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
                                     FALSE, processId);
        auto *remote =
            static_cast<char *>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE));
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = reinterpret_cast<wchar_t *>(remote + sizeof(item));
        item.cchTextMax = 64;
        WriteProcessMemory(process, remote, &item, sizeof(item), nullptr);
        SendMessageW(header, HDM_GETITEMW, index, reinterpret_cast<LPARAM>(remote));
        wchar_t text[64] = {};
        ReadProcessMemory(process, remote + sizeof(item), text, sizeof(text) - 2, nullptr);
        EXPECT_STREQ(text, caption);
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
        CloseHandle(process);
    }
}

TEST_F(ViewerTest, EachNotificationOfAReadableClassBecomesOneRowInOrder) {
    const std::wstring longTitle(300, L'x');
    struct Case {
        const wchar_t *className;
        std::wstring title;
        bool row;
        std::wstring shownTitle;
    };
    const Case cases[] = {
        {L"  Leading spaces", L"kept as read", true, L"kept as read"},
        {L"   ", L"only spaces", false, L""},
        {L"\x01\x02\x1f", L"only control characters", false, L""},
        {L" \t\x01Mixed\x1f ", L"trimmed only for the test", true, L"trimmed only for the test"},
        {L"EmptyTitle", L"", true, L""},
        {L"LongTitle", longTitle, true, std::wstring(259, L'x')},
        {L"\x03A9\x03B9\x03BD\x30AF\x30E9\x30B9", L"\x0417\x0430\x0433 \x2713 \x65E5\x672C", true,
         L"\x0417\x0430\x0433 \x2713 \x65E5\x672C"},
    };
    std::vector<std::unique_ptr<TestWindow>> windows;
    std::vector<ListRow> expected;
    for (const Case &c : cases) {
        windows.push_back(std::make_unique<TestWindow>(c.className, c.title));
        ASSERT_NE(windows.back()->Handle(), nullptr)
            << "class " << testing::PrintToString(std::wstring(c.className));
        viewer->PostNotification(windows.back()->AsWParam());
        if (c.row)
            expected.push_back({c.className, c.shownTitle});
    }
    // Handles that name no window give no row: zero, and a window already destroyed.
    viewer->PostNotification(0);
    TestWindow gone(L"AlreadyGone", L"gone");
    const WPARAM goneHandle = gone.AsWParam();
    gone.Destroy();
    viewer->PostNotification(goneHandle);
    viewer->PostNotification(0x7FFFFFF0);
    TestWindow last(L"LastOne", L"last");
    viewer->PostNotification(last.AsWParam());
    expected.push_back({L"LastOne", L"last"});

    ASSERT_TRUE(viewer->WaitForRows(static_cast<int>(expected.size())));
    const std::vector<ListRow> rows = viewer->Rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].className, expected[i].className) << "row " << i;
        EXPECT_EQ(rows[i].title, expected[i].title) << "row " << i;
    }
}

TEST_F(ViewerTest, NewestRowIsSelectedFocusedAndScrolledIntoView) {
    // More rows than the list shows, so the newest can only be seen by scrolling.
    std::vector<std::unique_ptr<TestWindow>> windows;
    constexpr int kRows = 40;
    for (int i = 0; i < kRows; ++i) {
        windows.push_back(std::make_unique<TestWindow>(L"Row" + std::to_wstring(i), L"t"));
        viewer->PostNotification(windows.back()->AsWParam());
        if (i == 0) {
            ASSERT_TRUE(viewer->WaitForRows(1));
            ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 0; }, 10000));
            EXPECT_EQ(viewer->FocusedIndex(), 0);
        }
    }
    ASSERT_TRUE(viewer->WaitForRows(kRows));
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == kRows - 1; }, 10000));
    EXPECT_EQ(viewer->SelectedCount(), 1) << "the earlier rows lose the selection";
    EXPECT_EQ(viewer->FocusedIndex(), kRows - 1);
    EXPECT_EQ(SendMessageW(viewer->List(), LVM_GETITEMSTATE, kRows - 2, LVIS_SELECTED), 0);
    EXPECT_GT(SendMessageW(viewer->List(), LVM_GETTOPINDEX, 0, 0), 0) << "the list scrolled";
    EXPECT_TRUE(viewer->RowInView(kRows - 1));
}

TEST_F(ViewerTest, CellTextIsCutToTheCallersBuffer) {
    TestWindow window(L"ShortBufferClass", L"abcdef");
    viewer->PostNotification(window.AsWParam());
    ASSERT_TRUE(viewer->WaitForRows(1));
    for (int column : {0, 1}) {
        SCOPED_TRACE("column " + std::to_string(column));
        const std::wstring buffer = viewer->CellBuffer(0, column, 4, 4);
        EXPECT_EQ(buffer.substr(0, 4), (column == 0 ? L"Sho" : L"abc") + std::wstring(1, L'\0'));
        EXPECT_EQ(buffer.substr(4), std::wstring(4, L'\xFFFF')) << "nothing written past it";
    }
}

TEST_F(ViewerTest, RowsAreShownWhileMessagesKeepComing) {
    // The viewer's thread is held while its queue is filled, so the queue stays full behind
    // every report until the end; the quiet-queue timer cannot fire before then.
    constexpr int kReports = 20;
    std::vector<std::unique_ptr<TestWindow>> windows;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE,
                               GetWindowThreadProcessId(viewer->Window(), nullptr));
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
    for (int i = 0; i < kReports; ++i) {
        windows.push_back(std::make_unique<TestWindow>(L"Busy" + std::to_wstring(i), L"busy"));
        viewer->PostNotification(windows.back()->AsWParam());
        for (int filler = 0; filler < 3000; ++filler)
            PostMessageW(viewer->Window(), WM_NULL, 0, 0);
    }
    ResumeThread(thread);
    CloseHandle(thread);
    bool shownMeanwhile = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const int count = viewer->RowCount();
            shownMeanwhile |= count > 0 && count < kReports;
            return count == kReports;
        },
        60000));
    EXPECT_TRUE(shownMeanwhile) << "rows appeared only once the queue was empty";
}

TEST_F(ViewerTest, CaptionsCanBeEditedInPlace) {
    TestWindow window(L"EditMe", L"title stays");
    viewer->PostNotification(window.AsWParam());
    ASSERT_TRUE(viewer->WaitForRows(1));
    HWND list = viewer->List();
    SetForegroundWindow(viewer->Window());
    HWND edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_EDITLABELW, 0, 0));
    ASSERT_NE(edit, nullptr) << "labels are editable";
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Edited"));
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(WaitUntil([&] { return viewer->CellText(0, 0) == L"Edited"; }, 10000))
        << testing::PrintToString(viewer->CellText(0, 0));
    EXPECT_EQ(viewer->CellText(0, 1), L"title stays");
    EXPECT_EQ(viewer->RowCount(), 1);
}

TEST_F(ViewerTest, KeyboardFocusStartsOnStartHookAndComesBackAfterAnotherProgram) {
    const auto focus = [&] { return viewer->FocusedWindow(); };
    EXPECT_TRUE(WaitUntil([&] { return focus() == viewer->Button(L"Start Hook"); }, 10000))
        << "Space or Enter presses it at once";

    // StopHook, dimmed until the hook runs, is passed over.
    PostMessageW(focus(), WM_KEYDOWN, VK_TAB, 0);
    ASSERT_TRUE(WaitUntil([&] { return focus() == viewer->List(); }, 10000));
    // Another program is used, then the viewer again.
    TestWindow other(L"VelloranOtherProgram", L"other");
    ShowWindow(other.Handle(), SW_SHOW);
    SetForegroundWindow(other.Handle());
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == other.Handle(); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return focus() == nullptr; }, 10000)) << "the viewer was left";
    // Closing the other program's window makes the viewer, topmost, the active window again.
    // Under load Wine's X11 driver may read a late focus event and hand the foreground to the
    // desktop instead (seen: the viewer never active, the desktop foreground); the user then
    // clicks the viewer, which activates it the same way.
    other.Destroy();
    const HWND desktop = GetDesktopWindow();
    ASSERT_TRUE(WaitUntil(
        [&] { return focus() == viewer->List() || GetForegroundWindow() == desktop; }, 10000));
    if (focus() != viewer->List())
        SetForegroundWindow(viewer->Window());
    EXPECT_TRUE(WaitUntil([&] { return focus() == viewer->List(); }, 10000))
        << "the control that had the focus has it again, not " << focus();
}

TEST_F(ViewerTest, ClosingTheWindowEndsTheProgram) {
    EXPECT_EQ(viewer->Close(), 0u);
    EXPECT_FALSE(viewer->Process().Running());
}

namespace {

// The list's open caption edit, if any.
HWND OpenEdit(const ViewerProcess &viewer) {
    return reinterpret_cast<HWND>(SendMessageW(viewer.List(), LVM_GETEDITCONTROL, 0, 0));
}

// Sent: the window text of another program's edit is the edit's own to give.
std::wstring TextOf(HWND window) {
    wchar_t text[260] = {};
    SendMessageW(window, WM_GETTEXT, 260, reinterpret_cast<LPARAM>(text));
    return text;
}

} // namespace

TEST_F(ViewerTest, CaptionEditsSurviveNewRowsAndF2EditsTheFocusedRow) {
    // More rows than the list shows: a new row's update would scroll, and scrolling ends an edit.
    constexpr int kRows = 40;
    std::vector<std::unique_ptr<TestWindow>> windows;
    const auto report = [&](const std::wstring &className) {
        windows.push_back(std::make_unique<TestWindow>(className, L"t"));
        viewer->PostNotification(windows.back()->AsWParam());
    };
    for (int i = 0; i < kRows; ++i)
        report(L"Row" + std::to_wstring(i));
    ASSERT_TRUE(viewer->WaitForRows(kRows));
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == kRows - 1; }, 10000));
    SetForegroundWindow(viewer->Window());

    // Opened by the control (a click on the selected row's caption) and committed with Enter;
    // opened with F2 and cancelled with Escape.
    enum class Opened { ByTheControl, ByF2 };
    for (Opened opened : {Opened::ByTheControl, Opened::ByF2}) {
        SCOPED_TRACE(opened == Opened::ByF2 ? "F2, then Escape" : "the control, then Enter");
        const int newest = viewer->RowCount() - 1;
        const std::wstring caption = viewer->CellText(newest, 0);
        if (opened == Opened::ByF2)
            PostMessageW(viewer->List(), WM_KEYDOWN, VK_F2, 0);
        else
            SendMessageW(viewer->List(), LVM_EDITLABELW, newest, 0);
        ASSERT_TRUE(WaitUntil([&] { return OpenEdit(*viewer) != nullptr; }, 10000))
            << "an edit of the focused row";
        const HWND edit = OpenEdit(*viewer);
        EXPECT_EQ(TextOf(edit), caption) << "the edit holds the focused row's caption";
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Half typed"));

        // A window destroyed meanwhile: its row is counted, and the edit goes on.
        report(L"Arrived" + std::to_wstring(newest));
        ASSERT_TRUE(viewer->WaitForRows(newest + 2));
        Sleep(200);
        EXPECT_EQ(OpenEdit(*viewer), edit) << "the edit is still open";
        EXPECT_EQ(viewer->CellText(newest, 0), caption) << "nothing was committed";
        EXPECT_EQ(viewer->SelectedIndex(), newest) << "the selection stays while editing";

        // The user ends the edit; the newest row then takes the selection and the view.
        const bool commits = opened == Opened::ByTheControl;
        SendMessageW(edit, WM_KEYDOWN, commits ? VK_RETURN : VK_ESCAPE, 0);
        const std::wstring stored = commits ? L"Half typed" : caption;
        EXPECT_TRUE(WaitUntil([&] { return OpenEdit(*viewer) == nullptr; }, 10000));
        EXPECT_TRUE(WaitUntil([&] { return viewer->CellText(newest, 0) == stored; }, 10000));
        EXPECT_TRUE(WaitUntil(
            [&] {
                return viewer->SelectedIndex() == newest + 1 &&
                       viewer->FocusedIndex() == newest + 1 && viewer->RowInView(newest + 1);
            },
            10000))
            << "the newest row is selected, focused and in view once the edit has ended";
        EXPECT_EQ(viewer->SelectedCount(), 1);
    }
}

TEST_F(ViewerTest, AnEarlyTimerDoesNotStopTheUpdates) {
    // The list's update timer, posted by another program before the update is due.
    constexpr UINT_PTR kListUpdateTimer = 0x464C;
    TestWindow window(L"EarlyTimer", L"t");
    viewer->PostNotification(window.AsWParam());
    PostMessageW(viewer->List(), WM_TIMER, kListUpdateTimer, 0);
    // Nothing more is posted: the row must come of itself.
    EXPECT_TRUE(WaitUntil([&] { return viewer->RowCount() == 1; }, 10000))
        << "the pending row was shown";
}

TEST_F(ViewerTest, TheViewFollowsTheNewestRowOnlyWhileTheUserStaysThere) {
    std::vector<std::unique_ptr<TestWindow>> windows;
    const auto report = [&](int count) {
        for (int i = 0; i < count; ++i) {
            windows.push_back(
                std::make_unique<TestWindow>(L"Follow" + std::to_wstring(windows.size()), L"t"));
            viewer->PostNotification(windows.back()->AsWParam());
        }
        ASSERT_TRUE(viewer->WaitForRows(static_cast<int>(windows.size())));
    };
    const auto newestIsShown = [&] {
        const int newest = viewer->RowCount() - 1;
        return WaitUntil(
            [&] {
                return viewer->SelectedIndex() == newest && viewer->FocusedIndex() == newest &&
                       viewer->RowInView(newest);
            },
            10000);
    };
    report(60);
    ASSERT_TRUE(newestIsShown());

    struct Away {
        const char *name;
        std::function<void()> move;
    };
    const Away moves[] = {
        {"a click on another row", [&] { ClickRow(*viewer, viewer->TopIndex() + 2); }},
        {"the wheel",
         [&] {
             RECT bounds;
             GetWindowRect(viewer->List(), &bounds);
             PostMessageW(viewer->List(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA * 5),
                          MAKELPARAM(bounds.left + 40, bounds.top + 60));
         }},
        {"Home", [&] { PressKey(*viewer, VK_HOME); }},
        {"the up arrow", [&] { PressKey(*viewer, VK_UP); }},
    };
    struct Back {
        const char *name;
        std::function<void()> move;
    };
    const Back returns[] = {
        {"End", [&] { PressKey(*viewer, VK_END); }},
        {"a click on the last row",
         [&] {
             PressKey(*viewer, VK_END); // the last row in view, so that it can be clicked
             Sleep(100);
             ClickRow(*viewer, viewer->RowCount() - 1);
         }},
        {"the scroll bar paged down to the bottom",
         [&] {
             // What clicks below the bar's thumb send.
             for (int page = 0; page < 20; ++page)
                 PostMessageW(viewer->List(), WM_VSCROLL, SB_PAGEDOWN, 0);
             PostMessageW(viewer->List(), WM_VSCROLL, SB_ENDSCROLL, 0);
         }},
        {"End", [&] { PressKey(*viewer, VK_END); }},
    };
    for (size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(std::string(moves[i].name) + ", then " + returns[i].name);
        moves[i].move();
        ASSERT_TRUE(WaitUntil(
            [&] {
                return !viewer->RowInView(viewer->RowCount() - 1) ||
                       viewer->FocusedIndex() != viewer->RowCount() - 1;
            },
            10000))
            << "the user moved away from the newest row";
        Sleep(200);
        const int selected = viewer->SelectedIndex(), focused = viewer->FocusedIndex();
        const int top = viewer->TopIndex();
        // Rows arrive over several update periods; the view stays where the user put it.
        for (int round = 0; round < 3; ++round) {
            report(2);
            Sleep(150);
        }
        EXPECT_EQ(viewer->SelectedIndex(), selected);
        EXPECT_EQ(viewer->FocusedIndex(), focused);
        EXPECT_EQ(viewer->TopIndex(), top);
        EXPECT_EQ(viewer->SelectedCount(), selected >= 0 ? 1 : 0);

        returns[i].move();
        Sleep(200);
        report(1);
        EXPECT_TRUE(newestIsShown()) << "following again";
    }
}

TEST_F(ViewerTest, TheListFillsTheFormBelowTheButtonsAtEverySize) {
    HWND form = viewer->Window();
    RECT outer;
    GetWindowRect(form, &outer);
    RECT client;
    GetClientRect(form, &client);
    const int frameX = (outer.right - outer.left) - client.right;
    const int frameY = (outer.bottom - outer.top) - client.bottom;
    struct Size {
        const char *name;
        int width, height;  // the client area asked for
        int shownW, shownH; // what it becomes
    };
    const Size sizes[] = {
        {"taller and wider", 600, 500, 600, 500},
        {"smaller again", 300, 150, 300, 150},
        {"as small as it goes", 20, 20, 175, 100},
        {"as at first", 334, 204, 334, 204},
    };
    for (const Size &size : sizes) {
        SCOPED_TRACE(size.name);
        SetWindowPos(form, nullptr, 0, 0, size.width + frameX, size.height + frameY,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(WaitUntil(
            [&] {
                GetClientRect(form, &client);
                return client.right == size.shownW && client.bottom == size.shownH;
            },
            10000))
            << client.right << " x " << client.bottom;
        EXPECT_TRUE(viewer->Responds());
        ExpectPlace(form, viewer->List(), 0, 38, size.shownW, size.shownH - 38);
        ExpectPlace(form, viewer->Button(L"Start Hook"), 10, 8, 75, 25);
        ExpectPlace(form, viewer->Button(L"StopHook"), 90, 8, 75, 25);
    }
}

TEST_F(ViewerTest, RowsAreCopiedAsTabSeparatedLinesFromTheContextMenu) {
    struct Row {
        const wchar_t *className;
        const wchar_t *title;
        const wchar_t *copied; // the title as a line holds it
    };
    const Row rows[] = {
        {L"CopyPlain", L"plain title", L"plain title"},
        {L"CopyTabs", L"a\tb\tc", L"a b c"},
        {L"CopyBreaks", L"line1\r\nline2\n", L"line1  line2 "},
        {L"CopyEmpty", L"", L""},
    };
    std::vector<std::unique_ptr<TestWindow>> windows;
    std::wstring all = L"CLASS\tTITLE\r\n";
    for (const Row &row : rows) {
        windows.push_back(std::make_unique<TestWindow>(row.className, row.title));
        viewer->PostNotification(windows.back()->AsWParam());
        all += std::wstring(row.className) + L"\t" + row.copied + L"\r\n";
    }
    ASSERT_TRUE(viewer->WaitForRows(4));
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 3; }, 10000));
    SetForegroundWindow(viewer->Window());

    PutOnClipboard(L"before");
    ASSERT_TRUE(ChooseFromContextMenu(*viewer, 0)) << "Copy";
    EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == L"CopyEmpty\t\r\n"; }, 10000))
        << testing::PrintToString(ClipboardText());
    ClickRow(*viewer, 1);
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == 1; }, 10000));
    ASSERT_TRUE(ChooseFromContextMenu(*viewer, 0)) << "Copy";
    EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == L"CopyTabs\ta b c\r\n"; }, 10000))
        << testing::PrintToString(ClipboardText());
    ASSERT_TRUE(ChooseFromContextMenu(*viewer, 1)) << "Copy all rows";
    EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == all; }, 10000))
        << testing::PrintToString(ClipboardText());

    // The clipboard held by another program: no copy, and the list as it was.
    PutOnClipboard(L"held");
    ASSERT_TRUE(OpenClipboard(nullptr));
    const bool chosen = ChooseFromContextMenu(*viewer, 1);
    // Answered once the viewer is back in its loop, past its attempt to copy.
    const bool answered = viewer->Responds(5000);
    CloseClipboard();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(ClipboardText(), L"held");
    EXPECT_TRUE(viewer->Responds());
    EXPECT_EQ(viewer->RowCount(), 4);
    EXPECT_EQ(viewer->CellText(2, 1), L"line1\r\nline2\n") << "the list keeps the text as read";
}

namespace {

int MsOfDay(const SYSTEMTIME &time) {
    return ((time.wHour * 60 + time.wMinute) * 60 + time.wSecond) * 1000 + time.wMilliseconds;
}

int LocalMsOfDay() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return MsOfDay(now);
}

// "hh:mm:ss.mmm" as milliseconds of the day; -1 when it is not that.
int ParseTime(const std::wstring &text) {
    unsigned hours, minutes, seconds, ms;
    wchar_t rest;
    if (text.size() != 12 ||
        swscanf(text.c_str(), L"%2u:%2u:%2u.%3u%lc", &hours, &minutes, &seconds, &ms, &rest) != 4)
        return -1;
    return static_cast<int>(((hours * 60 + minutes) * 60 + seconds) * 1000 + ms);
}

} // namespace

TEST_F(ViewerTest, OptionalColumnsTellWhenEachWindowWasReadAndWhoseItWas) {
    viewer->ClickStart();
    const int before = LocalMsOfDay();
    // Each window waits until it is listed: none is gone before read, however busy the machine.
    WindowsHeldUntilListed held(L"ColumnsCase", 3);
    ASSERT_TRUE(held.ReleaseAsListed(*viewer));
    const std::string &output = held.Output();
    const std::vector<unsigned long> handles = FirstNumbers(output, "window");
    const std::vector<unsigned long> thread = FirstLineOf(output, "thread");
    ASSERT_EQ(handles.size(), 3u);
    ASSERT_EQ(thread.size(), 1u);
    std::vector<int> rows;
    ASSERT_TRUE(WaitUntil(
        [&] {
            rows.clear();
            for (int row = 0; row < viewer->RowCount(); ++row) {
                if (std::wcsncmp(viewer->CellText(row, 0).c_str(), L"ColumnsCase", 11) == 0)
                    rows.push_back(row);
            }
            return rows.size() == 3;
        },
        10000));
    const int after = LocalMsOfDay();
    ASSERT_EQ(viewer->ColumnCount(), 2) << "none at first";

    wchar_t hex[16];
    const std::wstring pid = std::to_wstring(held.Process().Id());
    const std::wstring tid = std::to_wstring(thread[0]);
    struct Case {
        const char *column;
        std::function<bool(const std::wstring &cell, int i)> holds;
    };
    const Case cases[] = {
        {"Time",
         [&](const std::wstring &cell, int) {
             const int at = ParseTime(cell);
             // Around midnight the day's clock starts again: only the form is checked then.
             return at >= 0 && (before > after || (before <= at && at <= after));
         }},
        {"Program", [](const std::wstring &cell, int) { return cell == L"test_helper.exe"; }},
        {"PID", [&](const std::wstring &cell, int) { return cell == pid; }},
        {"Thread", [&](const std::wstring &cell, int) { return cell == tid; }},
        {"Window",
         [&](const std::wstring &cell, int i) {
             swprintf(hex, 16, L"%08lX", handles[static_cast<size_t>(i)]);
             return cell == hex;
         }},
    };
    for (int choice = 0; choice < 5; ++choice) {
        const Case &test = cases[choice];
        ASSERT_TRUE(viewer->ChooseColumn(true, choice)) << test.column;
        ASSERT_EQ(viewer->ColumnCount(), 3) << test.column;
        for (int i = 0; i < 3; ++i) {
            std::wstring cell;
            // A program's name is looked up after its rows are shown.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    cell = viewer->CellText(rows[static_cast<size_t>(i)], 2);
                    return test.holds(cell, i);
                },
                10000))
                << test.column << " of row " << rows[static_cast<size_t>(i)] << ": "
                << testing::PrintToString(cell);
        }
        ASSERT_TRUE(viewer->ChooseColumn(false, choice)) << test.column << " removed";
        EXPECT_EQ(viewer->ColumnCount(), 2) << test.column << " removed";
    }

    // Chosen columns are added at the right in the order chosen, and copied as shown. The hook
    // is stopped first: the menus' own windows would be rows.
    viewer->ClickStop();
    ASSERT_TRUE(viewer->ChooseColumn(true, 2));
    ASSERT_TRUE(viewer->ChooseColumn(false, 4));
    const int last = viewer->RowCount() - 1;
    ASSERT_TRUE(WaitUntil([&] { return viewer->SelectedIndex() == last; }, 10000));
    const std::wstring lastRow = viewer->CellText(last, 0) + L"\t" + viewer->CellText(last, 1) +
                                 L"\t" + viewer->CellText(last, 2) + L"\t" +
                                 viewer->CellText(last, 3) + L"\r\n";
    SetForegroundWindow(viewer->Window());
    ASSERT_TRUE(ChooseFromContextMenu(*viewer, 0)) << "Copy";
    EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == lastRow; }, 10000))
        << testing::PrintToString(ClipboardText());
    ASSERT_TRUE(ChooseFromContextMenu(*viewer, 1)) << "Copy all rows";
    EXPECT_TRUE(WaitUntil(
        [&] { return ClipboardText().rfind(L"CLASS\tTITLE\tPID\tWINDOW\r\n", 0) == 0; }, 10000))
        << testing::PrintToString(ClipboardText());
}
