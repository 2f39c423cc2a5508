// The real viewer driven by another program that means it harm: messages to its list that carry
// no pointer, notifications posted to its windows. It must raise no access violation, keep
// answering and keep every row it has.
#include "support/fault_watch.h"
#include "support/held_thread.h"
#include "support/helper_output.h"
#include "support/list_input.h"
#include "support/process.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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
        ASSERT_TRUE(WaitUntil([&] { return viewer->RowCount() == rows; }, 10000));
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

namespace {

bool NewProcessGetsTheLibrary() {
    return FirstLineOf(RunHelper(L"probe"), "loaded") == std::vector<unsigned long>{1};
}

// The loops that may be dispatching when a forgery arrives.
enum class Loop { Main, Move, MoveSent, MoveAfterItsEndWasPosted, ScrollBarTracking, SystemMenu };

const char *NameOf(Loop loop) {
    switch (loop) {
    case Loop::Main:
        return "the message loop";
    case Loop::Move:
        return "the system's move loop";
    case Loop::MoveSent:
        return "the move loop of an SC_MOVE that another program sent";
    case Loop::MoveAfterItsEndWasPosted:
        return "the move loop after a posted WM_EXITSIZEMOVE";
    case Loop::ScrollBarTracking:
        return "the list's scroll-bar tracking";
    case Loop::SystemMenu:
        return "the open system menu";
    }
    return "";
}

GUITHREADINFO GuiState(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info;
}

// Starts `loop` in the viewer, as the user's press or another program's post starts it.
bool EnterLoop(const ViewerProcess &viewer, Loop loop) {
    const HWND form = viewer.Window();
    const HWND list = viewer.List();
    switch (loop) {
    case Loop::Main:
        return true;
    case Loop::Move:
    case Loop::MoveSent:
    case Loop::MoveAfterItsEndWasPosted:
        // Sent, the loop runs inside the send: the viewer's own loop waits below it.
        if (loop == Loop::MoveSent)
            SendNotifyMessageW(form, WM_SYSCOMMAND, SC_MOVE, 0);
        else
            PostMessageW(form, WM_SYSCOMMAND, SC_MOVE, 0);
        if (!WaitUntil([&] { return (GuiState(form).flags & GUI_INMOVESIZE) != 0; }, 10000))
            return false;
        if (loop == Loop::MoveAfterItsEndWasPosted) {
            PostMessageW(form, WM_EXITSIZEMOVE, 0, 0);
            Sleep(100);
        }
        return (GuiState(form).flags & GUI_INMOVESIZE) != 0;
    case Loop::ScrollBarTracking: {
        // A press on the down arrow of the list's vertical bar.
        RECT bounds;
        GetWindowRect(list, &bounds);
        const POINT press{bounds.right - GetSystemMetrics(SM_CXVSCROLL) / 2 - 2,
                          bounds.bottom - GetSystemMetrics(SM_CYHSCROLL) / 2 - 2};
        PostMessageW(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(press.x, press.y));
        return WaitUntil([&] { return GuiState(form).hwndCapture == list; }, 10000);
    }
    case Loop::SystemMenu:
        // Alt+Space.
        PostMessageW(form, WM_SYSCOMMAND, SC_KEYMENU, L' ');
        return WaitUntil(
            [&] {
                const GUITHREADINFO state = GuiState(form);
                return (state.flags & (GUI_INMENUMODE | GUI_SYSTEMMENUMODE | GUI_POPUPMENUMODE)) !=
                           0 ||
                       state.hwndMenuOwner != nullptr;
            },
            10000);
    }
    return false;
}

void LeaveLoop(const ViewerProcess &viewer, Loop loop) {
    switch (loop) {
    case Loop::Main:
        break;
    case Loop::Move:
    case Loop::MoveSent:
    case Loop::MoveAfterItsEndWasPosted:
        PostMessageW(viewer.Window(), WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(WaitUntil(
            [&] { return (GuiState(viewer.Window()).flags & GUI_INMOVESIZE) == 0; }, 10000))
            << "the move loop did not end";
        break;
    case Loop::ScrollBarTracking:
        PostMessageW(viewer.List(), WM_LBUTTONUP, 0, 0);
        EXPECT_TRUE(
            WaitUntil([&] { return GuiState(viewer.Window()).hwndCapture == nullptr; }, 10000))
            << "the tracking did not end";
        break;
    case Loop::SystemMenu:
        PostMessageW(GuiState(viewer.Window()).hwndMenuOwner, WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    }
}

struct Forgery {
    const char *name;
    UINT message;
    bool sent;
    LPARAM lParam;
};

void Forge(HWND window, const Forgery &forgery) {
    if (!forgery.sent) {
        PostMessageW(window, forgery.message, 0, forgery.lParam);
        return;
    }
    // A creation message carries its CREATESTRUCT, which the system copies across; one that
    // names no form.
    CREATESTRUCTW create{};
    create.lpszName = L"Forged";
    create.lpszClass = L"TForm1";
    const LPARAM lParam =
        forgery.message == WM_NCCREATE ? reinterpret_cast<LPARAM>(&create) : forgery.lParam;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, forgery.message, 0, lParam, SMTO_ABORTIFHUNG, 2000, &result);
}

} // namespace

TEST(HostileNeighbourLoops, ForgedLifecycleMessagesAndNotificationsChangeNothingInAnyLoop) {
    const Forgery forgeries[] = {
        {"WM_DESTROY posted", WM_DESTROY, false, 0},
        {"WM_NCDESTROY posted", WM_NCDESTROY, false, 0},
        {"WM_NOTIFY posted", WM_NOTIFY, false, 0x10},
        {"WM_DESTROY sent", WM_DESTROY, true, 0},
        {"WM_NCDESTROY sent", WM_NCDESTROY, true, 0},
        {"WM_NCCREATE sent", WM_NCCREATE, true, 0},
    };
    for (Loop loop :
         {Loop::Main, Loop::Move, Loop::MoveAfterItsEndWasPosted, Loop::ScrollBarTracking}) {
        for (const Forgery &forgery : forgeries) {
            SCOPED_TRACE(std::string(forgery.name) + " in " + NameOf(loop));
            ViewerProcess viewer = ViewerProcess::Start();
            ASSERT_NE(viewer.Window(), nullptr);
            {
                const AccessViolationWatch watch(viewer.Process().Id());
                ASSERT_TRUE(watch.Attached());
                viewer.ClickStart();
                ASSERT_TRUE(EnterLoop(viewer, loop));
                const HWND header = FindWindowExW(viewer.List(), nullptr, WC_HEADERW, nullptr);
                ASSERT_NE(header, nullptr);
                const HWND reader = viewer.Reader();
                ASSERT_NE(reader, nullptr);
                for (HWND window : {viewer.Window(), viewer.List(), header, reader})
                    Forge(window, forgery);
                Sleep(100);
                LeaveLoop(viewer, loop);
                EXPECT_TRUE(viewer.Responds());
                EXPECT_TRUE(viewer.Process().Running());
                wchar_t caption[32] = {};
                GetWindowTextW(viewer.Window(), caption, 32);
                EXPECT_STREQ(caption, L"Form1") << "nothing of the forgery was taken";
                EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2)
                    << "the header's columns";
                EXPECT_EQ(FirstLineOf(RunHelper(L"destroy 1 ReportedAfterForgery 30"), "loaded"),
                          std::vector<unsigned long>{1})
                    << "the hook still runs";
                EXPECT_TRUE(WaitUntil(
                    [&] {
                        for (const ListRow &row : viewer.Rows()) {
                            if (row == ListRow{L"ReportedAfterForgery0", L"Title 0"})
                                return true;
                        }
                        return false;
                    },
                    3000))
                    << "its reports are still read";
                const TestWindow window(L"AfterForgery", L"still listed");
                viewer.PostNotification(window.AsWParam());
                // The hooked probe's windows are listed too.
                const ListRow reported{L"AfterForgery", L"still listed"};
                EXPECT_TRUE(WaitUntil(
                    [&] {
                        const auto rows = viewer.Rows();
                        return !rows.empty() && rows.back() == reported;
                    },
                    10000))
                    << "the list still works";
                EXPECT_EQ(watch.Count(), 0) << "access violations in the viewer";
            }
            EXPECT_EQ(viewer.Close(), 0u) << "closing ends the program";
            EXPECT_FALSE(NewProcessGetsTheLibrary()) << "and leaves no hook";
            // Under Wine a viewer that ended without its stop leaves its hook for the rest of the
            // session, and every later row would fail for it.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(HostileNeighbourLoops, EveryRealWayOutStopsTheHookAndEndsTheViewer) {
    struct WayOut {
        const char *name;
        UINT message;
        WPARAM wParam;
        bool sent;
    };
    const WayOut ways[] = {
        {"WM_CLOSE posted (the close box)", WM_CLOSE, 0, false},
        {"WM_CLOSE sent by another program (End task)", WM_CLOSE, 0, true},
        {"Alt+F4 (SC_CLOSE)", WM_SYSCOMMAND, SC_CLOSE, true},
        {"the session ends", WM_ENDSESSION, TRUE, true},
    };
    for (const WayOut &way : ways) {
        SCOPED_TRACE(way.name);
        ViewerProcess viewer = ViewerProcess::Start();
        ASSERT_NE(viewer.Window(), nullptr);
        viewer.ClickStart();
        ASSERT_TRUE(NewProcessGetsTheLibrary());
        if (way.sent) {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(viewer.Window(), way.message, way.wParam, 0, SMTO_ABORTIFHUNG, 5000,
                                &result);
        } else {
            PostMessageW(viewer.Window(), way.message, way.wParam, 0);
        }
        EXPECT_EQ(viewer.Process().Wait(10000), 0u) << "the viewer ended";
        EXPECT_FALSE(NewProcessGetsTheLibrary()) << "and its hook with it";
    }
}

TEST(HostileNeighbourLoops, ACloseInsideTheSystemsMoveOrMenuLoopEndsTheViewer) {
    for (Loop loop : {Loop::Move, Loop::MoveSent, Loop::SystemMenu}) {
        SCOPED_TRACE(NameOf(loop));
        ViewerProcess viewer = ViewerProcess::Start();
        ASSERT_NE(viewer.Window(), nullptr);
        viewer.ClickStart();
        ASSERT_TRUE(EnterLoop(viewer, loop));
        // End task: sent, and handled inside the loop.
        DWORD_PTR result = 0;
        SendMessageTimeoutW(viewer.Window(), WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        EXPECT_EQ(viewer.Process().Wait(5000), 0u) << "the viewer ended";
        EXPECT_FALSE(NewProcessGetsTheLibrary()) << "and its hook with it";
        if (::testing::Test::HasFailure())
            return;
    }
}

namespace {

// The menus of the viewer's thread now on screen.
int OpenMenus(const ViewerProcess &viewer) {
    const DWORD thread = GetWindowThreadProcessId(viewer.Window(), nullptr);
    int open = 0;
    for (HWND menu = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu != nullptr;
         menu = FindWindowExW(nullptr, menu, L"#32768", nullptr))
        open += IsWindowVisible(menu) && GetWindowThreadProcessId(menu, nullptr) == thread ? 1 : 0;
    return open;
}

} // namespace

TEST(HostileNeighbourLoops, InsideTheRowMenuAnotherMenuIsRefusedAndTheSessionsEndWaitsForIt) {
    ViewerProcess viewer = ViewerProcess::Start();
    ASSERT_NE(viewer.Window(), nullptr);
    const TestWindow window(L"UnderTheMenu", L"t");
    viewer.PostNotification(window.AsWParam());
    ASSERT_TRUE(viewer.WaitForRows(1));
    viewer.ClickStart();
    ASSERT_TRUE(NewProcessGetsTheLibrary());
    // The row's menu, from a right-click: the list is inside its own button-down handling.
    RightClickRow(viewer, 0);
    ASSERT_NE(WaitForOpenMenu(viewer), nullptr);
    // A menu asked for meanwhile, by another program or the menu key, opens no second one.
    PostMessageW(viewer.List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewer.List()), -1);
    PostMessageW(viewer.List(), WM_KEYDOWN, VK_APPS, 0);
    WaitUntil([] { return false; }, 500);
    EXPECT_EQ(OpenMenus(viewer), 1);
    // The session ends: the form is not destroyed under the open menu, whose list is still in
    // its handling; the menu goes, then the viewer ends cleanly.
    DWORD_PTR result = 0;
    SendMessageTimeoutW(viewer.Window(), WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 5000, &result);
    EXPECT_TRUE(IsWindow(viewer.Window())) << "destroyed inside the menu's loop";
    EXPECT_EQ(viewer.Process().Wait(10000), 0u) << "the viewer ended";
    EXPECT_FALSE(NewProcessGetsTheLibrary()) << "and its hook with it";
}

namespace {

bool Lists(const ViewerProcess &viewer, const ListRow &wanted) {
    for (const ListRow &row : viewer.Rows()) {
        if (row == wanted)
            return true;
    }
    return false;
}

} // namespace

TEST(HostileNeighbourMemory, WindowMemoryThatAnotherProgramWritesChangesNothing) {
    // Zero cuts a window off from an object kept there; the other points it at garbage.
    for (const LONG_PTR value : {LONG_PTR{0}, LONG_PTR{0x41414140}}) {
        SCOPED_TRACE("GWLP_USERDATA " + std::to_string(value));
        ViewerProcess viewer = ViewerProcess::Start();
        ASSERT_NE(viewer.Window(), nullptr);
        {
            const AccessViolationWatch watch(viewer.Process().Id());
            ASSERT_TRUE(watch.Attached());
            viewer.ClickStart();
            const HWND header = FindWindowExW(viewer.List(), nullptr, WC_HEADERW, nullptr);
            const HWND reader = viewer.Reader();
            ASSERT_NE(header, nullptr);
            ASSERT_NE(reader, nullptr);
            for (HWND window : {viewer.Window(), viewer.Button(L"Start Hook"),
                                viewer.Button(L"StopHook"), viewer.List(), header, reader})
                SetWindowLongPtrW(window, GWLP_USERDATA, value);
            // Painting, clicks and keys all go through the written windows.
            RedrawWindow(viewer.Window(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            RunHelper(L"destroy 1 AfterWrite 30");
            EXPECT_TRUE(WaitUntil(
                [&] {
                    return Lists(viewer, {L"AfterWrite0", L"Title 0"});
                },
                10000))
                << "reports through the hook are still read";
            const TestWindow posted(L"PostedAfterWrite", L"by hand");
            viewer.PostNotification(posted.AsWParam());
            EXPECT_TRUE(WaitUntil(
                [&] {
                    return Lists(viewer, {L"PostedAfterWrite", L"by hand"});
                },
                10000))
                << "and reports posted by hand";
            viewer.ClickStop();
            EXPECT_FALSE(NewProcessGetsTheLibrary()) << "StopHook stops the hook";
            viewer.ClickStart();
            EXPECT_TRUE(NewProcessGetsTheLibrary()) << "Start Hook starts it again";
            EXPECT_EQ(watch.Count(), 0) << "access violations in the viewer";
        }
        EXPECT_EQ(viewer.Close(), 0u) << "closing ends the program";
        EXPECT_FALSE(NewProcessGetsTheLibrary()) << "and leaves no hook";
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(HostileNeighbourReader, ReportsOfTheViewersOwnWindowsNeverWaitForItsBusyThread) {
    ViewerProcess viewer = ViewerProcess::Start();
    ASSERT_NE(viewer.Window(), nullptr);
    viewer.ClickStart();
    const HWND reader = viewer.Reader();
    ASSERT_NE(reader, nullptr);
    auto foreign = std::make_unique<TestWindow>(L"ForeignWhileBusy", L"foreign");
    {
        HeldThread held(viewer.Window());
        ASSERT_TRUE(held.Held());
        // Forged reports of the viewer's own windows, then one of a window of this program that
        // is gone soon after: read only if the reader did not wait for the held thread.
        for (HWND own : {viewer.List(), viewer.Window(), viewer.Button(L"Start Hook")})
            PostMessageW(reader, WM_APP + 1, reinterpret_cast<WPARAM>(own), 0);
        PostMessageW(reader, WM_APP + 1, foreign->AsWParam(), 0);
        Sleep(500);
        foreign.reset();
    }
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Lists(viewer, {L"ForeignWhileBusy", L"foreign"});
        },
        10000))
        << "the foreign window was read while the viewer's thread was held";
    // The viewer's own rows are kept, hidden by the filter on them until it is taken away.
    ASSERT_TRUE(ChooseFromMenuEnd(viewer, RowChoice::Filters, 0));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Lists(viewer, {L"TForm1", L"Form1"});
        },
        10000))
        << "the viewer's own window is listed with its title";
    EXPECT_EQ(viewer.Close(), 0u);
    EXPECT_FALSE(NewProcessGetsTheLibrary());
}

TEST(HostileNeighbourReader, AReaderThatCannotBeReachedDoesNotKeepTheViewerOrItsHook) {
    ViewerProcess viewer = ViewerProcess::Start();
    ASSERT_NE(viewer.Window(), nullptr);
    viewer.ClickStart();
    const HWND reader = viewer.Reader();
    ASSERT_NE(reader, nullptr);
    // Held before any report comes, and only once it no longer answers: under load Wine may
    // leave the suspension of a thread that waits for messages pending. Seen: the reader then
    // answered the close's commands at once, and the process did not end until it was let go.
    std::optional<HeldThread> held;
    for (int attempt = 0; attempt < 10 && !held; ++attempt) {
        held.emplace(reader);
        ASSERT_TRUE(held->Held());
        DWORD_PTR ignored = 0;
        if (SendMessageTimeoutW(reader, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &ignored) != 0)
            held.reset();
    }
    ASSERT_TRUE(held.has_value()) << "the reader could not be held";
    ASSERT_TRUE(NewProcessGetsTheLibrary()) << "the hook runs";
    PostMessageW(viewer.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer.Process().Wait(20000), 0u) << "the viewer ended";
    EXPECT_FALSE(NewProcessGetsTheLibrary()) << "and its hook with it";
}

TEST_F(HostileNeighbour, NotificationsThatEndInMemoryThatCannotBeReadAreDropped) {
    Report(2, L"Before");
    // Two pages in the viewer's process, of which only the first can be read: each notification
    // begins on it and runs past its end.
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION, FALSE,
                    viewer->Process().Id());
    ASSERT_NE(process, nullptr);
    auto *pages =
        static_cast<char *>(VirtualAllocEx(process, nullptr, 0x2000, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(VirtualAllocEx(process, pages, 0x1000, MEM_COMMIT, PAGE_READWRITE), nullptr);
    struct Case {
        const char *name;
        UINT code;
        SIZE_T readable; // bytes of it before the end of the page
    };
    const Case cases[] = {
        {"a display-info request", LVN_GETDISPINFOW, sizeof(NMHDR)},
        {"an edit's end", LVN_ENDLABELEDITW, sizeof(NMHDR) + 8},
        {"a find request", LVN_ODFINDITEMW, sizeof(NMHDR) + 4},
        {"an item change", LVN_ITEMCHANGED, sizeof(NMHDR)},
        {"a key", LVN_KEYDOWN, sizeof(NMHDR)},
        {"a header cut short", LVN_GETDISPINFOW, sizeof(NMHDR) - 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NMHDR header{viewer->List(), 0, c.code};
        char *at = pages + 0x1000 - c.readable;
        WriteProcessMemory(process, at, &header, std::min<SIZE_T>(sizeof(header), c.readable),
                           nullptr);
        PostMessageW(viewer->Window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(at));
    }
    // A whole notification on a guard page: touching it would take the guard away.
    char *guarded = pages + 0x1000;
    ASSERT_NE(VirtualAllocEx(process, guarded, 0x1000, MEM_COMMIT, PAGE_READWRITE), nullptr);
    NMLVDISPINFOW request{};
    request.hdr = {viewer->List(), 0, LVN_GETDISPINFOW};
    WriteProcessMemory(process, guarded, &request, sizeof(request), nullptr);
    DWORD before = 0;
    ASSERT_TRUE(VirtualProtectEx(process, guarded, 0x1000, PAGE_READWRITE | PAGE_GUARD, &before));
    PostMessageW(viewer->Window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(guarded));
    Report(1, L"After");
    EXPECT_EQ(viewer->Rows(), expected);
    EXPECT_TRUE(viewer->Responds());
    MEMORY_BASIC_INFORMATION region{};
    ASSERT_EQ(VirtualQueryEx(process, guarded, &region, sizeof(region)), sizeof(region));
    EXPECT_NE(region.Protect & PAGE_GUARD, 0u) << "the guard page was read";
    VirtualFreeEx(process, pages, 0, MEM_RELEASE);
    CloseHandle(process);
}

TEST(HostileNeighbourReader, ACloseThatAnotherProgramSendsTheReaderChangesNothing) {
    ViewerProcess viewer = ViewerProcess::Start();
    ASSERT_NE(viewer.Window(), nullptr);
    viewer.ClickStart();
    const HWND reader = viewer.Reader();
    ASSERT_NE(reader, nullptr);
    PostMessageW(reader, WM_CLOSE, 0, 0);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(reader, WM_CLOSE, 0, 0, SMTO_NORMAL, 2000, &ignored);
    EXPECT_TRUE(viewer.Responds());
    EXPECT_TRUE(IsWindow(reader));
    RunHelper(L"destroy 1 AfterReaderClose 30");
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Lists(viewer, {L"AfterReaderClose0", L"Title 0"});
        },
        10000))
        << "reports are still read";
    EXPECT_EQ(viewer.Close(), 0u) << "closing the form still ends the viewer";
    EXPECT_FALSE(NewProcessGetsTheLibrary());
}

TEST(HostileNeighbourReader, MessagesPostedToTheReaderWithoutEndDoNotHoldItsRowsBack) {
    ViewerProcess viewer = ViewerProcess::Start();
    ASSERT_NE(viewer.Window(), nullptr);
    viewer.ClickStart();
    const HWND reader = viewer.Reader();
    ASSERT_NE(reader, nullptr);
    const TestWindow window(L"BesideANoisyNeighbour", L"read");
    PostMessageW(reader, WM_APP + 1, window.AsWParam(), 0);
    // No report, but never a quiet moment in the reader's queue while the row waits.
    std::atomic<bool> stop{false};
    std::thread neighbour([&] {
        while (!stop.load()) {
            for (int i = 0; i < 5; ++i)
                PostMessageW(reader, WM_NULL, 0, 0);
            Sleep(1);
        }
    });
    const bool listed = WaitUntil(
        [&] {
            const std::vector<ListRow> rows = viewer.Rows();
            return std::find(rows.begin(), rows.end(),
                             ListRow{L"BesideANoisyNeighbour", L"read"}) != rows.end();
        },
        10000);
    stop = true;
    neighbour.join();
    EXPECT_TRUE(listed);
    EXPECT_EQ(viewer.Close(), 0u);
}

TEST(HostileNeighbourReader, RowsReadBeforeAReportPostedByHandComeFirst) {
    ViewerProcess viewer = ViewerProcess::Start();
    ASSERT_NE(viewer.Window(), nullptr);
    viewer.ClickStart();
    const TestWindow posted(L"PostedByHand", L"posted");
    {
        // The form's thread held: the report posted by hand waits in its queue, and the window
        // destroyed after it is read by the reader meanwhile and waits in the hand-over.
        HeldThread held(viewer.Window());
        ASSERT_TRUE(held.Held());
        viewer.PostNotification(posted.AsWParam());
        RunHelper(L"destroy 1 ReadFirst 30");
        Sleep(300);
    }
    std::vector<std::wstring> order;
    EXPECT_TRUE(WaitUntil(
        [&] {
            order.clear();
            for (const ListRow &row : viewer.Rows()) {
                if (row.className == L"ReadFirst0" || row.className == L"PostedByHand")
                    order.push_back(row.className);
            }
            return order.size() == 2;
        },
        10000));
    EXPECT_EQ(order, (std::vector<std::wstring>{L"ReadFirst0", L"PostedByHand"}));
    EXPECT_EQ(viewer.Close(), 0u);
}
