// The whole tool at work: the real viewer, its buttons pressed from here, and windows destroyed
// in a helper process of their own.
#include "support/held_windows.h"
#include "support/helper_output.h"
#include "support/process.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>

using namespace testing_support;

namespace {

// The rows whose class begins with `prefix`, in list order.
std::vector<ListRow> RowsOf(const ViewerProcess &viewer, const std::wstring &prefix) {
    std::vector<ListRow> rows;
    for (const ListRow &row : viewer.Rows()) {
        if (row.className.rfind(prefix, 0) == 0)
            rows.push_back(row);
    }
    return rows;
}

std::vector<ListRow> Expected(const std::wstring &prefix, int count) {
    std::vector<ListRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({prefix + std::to_wstring(i), L"Title " + std::to_wstring(i)});
    return rows;
}

// Destroys `count` windows named `prefix`<i> in a helper, each lingering a moment in its
// WM_DESTROY (until `listedBy` lists its row, when given: none is then gone before read), and
// returns whether the system loaded the library there.
bool DestroyInHelper(int count, const std::wstring &prefix,
                     const ViewerProcess *listedBy = nullptr) {
    if (listedBy != nullptr) {
        WindowsHeldUntilListed held(prefix, count);
        EXPECT_TRUE(held.ReleaseAsListed(*listedBy)) << "not listed";
        return FirstLineOf(held.Output(), "loaded") == std::vector<unsigned long>{1};
    }
    DWORD code = 1;
    const std::string output =
        RunHelper(L"destroy " + std::to_wstring(count) + L" " + prefix + L" 30", &code);
    EXPECT_EQ(code, 0u);
    return FirstLineOf(output, "loaded") == std::vector<unsigned long>{1};
}

constexpr wchar_t kNotStarted[] = L"Form1 - not started: hook in use";

std::wstring CaptionOf(const ViewerProcess &viewer) {
    wchar_t caption[128] = {};
    GetWindowTextW(viewer.Window(), caption, 128);
    return caption;
}

bool NewProcessGetsTheLibrary() {
    return FirstLineOf(RunHelper(L"probe"), "loaded") == std::vector<unsigned long>{1};
}

// The shared block as another program of the same user on the desktop may open and rewrite it.
class WritableBlock {
public:
    WritableBlock() {
        // Reading and writing are what its rights grant the interactive users.
        map_ = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, L"HookCBTActivate");
        if (map_ != nullptr)
            view_ = static_cast<std::uint32_t *>(MapViewOfFile(map_, FILE_MAP_WRITE, 0, 0, 0));
    }
    ~WritableBlock() {
        if (view_ != nullptr)
            UnmapViewOfFile(view_);
        if (map_ != nullptr)
            CloseHandle(map_);
    }
    bool Valid() const { return view_ != nullptr; }
    std::uint32_t TargetWnd() const { return view_[1]; }
    std::uint16_t NotifyMsg() const { return static_cast<std::uint16_t>(view_[2] & 0xFFFF); }
    void Write(std::uint32_t targetWnd, std::uint16_t notifyMsg) {
        view_[1] = targetWnd;
        view_[2] = (view_[2] & 0xFFFF0000u) | notifyMsg;
    }

private:
    HANDLE map_ = nullptr;
    std::uint32_t *view_ = nullptr;
};

class HookControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer = std::make_unique<ViewerProcess>(ViewerProcess::Start());
        ASSERT_NE(viewer->Window(), nullptr);
    }

    // Waits until the rows of `prefix` stop changing, then returns them.
    std::vector<ListRow> SettledRows(const std::wstring &prefix, size_t atLeast) {
        WaitUntil([&] { return RowsOf(*viewer, prefix).size() >= atLeast; }, 10000);
        Sleep(200);
        return RowsOf(*viewer, prefix);
    }

    std::unique_ptr<ViewerProcess> viewer;
};

} // namespace

TEST_F(HookControlTest, StartHookListsEveryWindowDestroyedElsewhereInOrder) {
    viewer->ClickStart();
    ASSERT_TRUE(DestroyInHelper(6, L"EndToEnd", viewer.get()));
    EXPECT_EQ(SettledRows(L"EndToEnd", 6), Expected(L"EndToEnd", 6));
}

TEST_F(HookControlTest, StartTwiceInstallsOneHook) {
    viewer->ClickStart();
    viewer->ClickStart();
    ASSERT_TRUE(DestroyInHelper(3, L"Twice", viewer.get()));
    EXPECT_EQ(SettledRows(L"Twice", 3), Expected(L"Twice", 3)) << "each window once, not twice";
}

TEST_F(HookControlTest, StopBeforeStartAndStopTwiceDoNothing) {
    viewer->ClickStop();
    viewer->ClickStart();
    viewer->ClickStop();
    viewer->ClickStop();
    EXPECT_TRUE(viewer->Process().Running());
    EXPECT_FALSE(DestroyInHelper(3, L"Stopped")) << "a new process no longer gets the library";
    EXPECT_TRUE(SettledRows(L"Stopped", 0).empty());

    viewer->ClickStart(); // Start after Stop reports again
    ASSERT_TRUE(DestroyInHelper(2, L"Again", viewer.get()));
    EXPECT_EQ(SettledRows(L"Again", 2), Expected(L"Again", 2));
}

TEST_F(HookControlTest, OnlyTheButtonThatActsNowCanBePressedAndTheFocusGoesToIt) {
    const auto focus = [&] { return viewer->FocusedWindow(); };
    const HWND start = viewer->Button(L"Start Hook");
    const HWND stop = viewer->Button(L"StopHook");
    SetForegroundWindow(viewer->Window());
    ASSERT_TRUE(WaitUntil([&] { return focus() == start; })) << "at first on Start Hook";
    EXPECT_TRUE(IsWindowEnabled(start));
    EXPECT_FALSE(IsWindowEnabled(stop));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Space presses the focused button, as a user's key does.
        PostMessageW(start, WM_KEYDOWN, VK_SPACE, 0);
        PostMessageW(start, WM_KEYUP, VK_SPACE, 0xC0000000);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(start) && IsWindowEnabled(stop); }))
            << "started";
        EXPECT_TRUE(WaitUntil([&] { return focus() == stop; })) << "the focus left the dimmed one";
        EXPECT_TRUE(NewProcessGetsTheLibrary());
        // A click on the dimmed one, here from another program, does nothing.
        viewer->ClickStart();
        EXPECT_FALSE(IsWindowEnabled(start));
        PostMessageW(stop, WM_KEYDOWN, VK_SPACE, 0);
        PostMessageW(stop, WM_KEYUP, VK_SPACE, 0xC0000000);
        // Start Hook enabled first, then StopHook dimmed: both are waited for.
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(start) && !IsWindowEnabled(stop); }))
            << "stopped";
        EXPECT_TRUE(WaitUntil([&] { return focus() == start; }));
        EXPECT_FALSE(NewProcessGetsTheLibrary());
    }
    viewer->ClickStart();
    EXPECT_EQ(viewer->Close(), 0u);
    EXPECT_FALSE(NewProcessGetsTheLibrary()) << "closed while running, the hook went with it";
}

TEST_F(HookControlTest, ClosingWhileRunningRemovesTheHook) {
    viewer->ClickStart();
    ASSERT_TRUE(NewProcessGetsTheLibrary());
    EXPECT_EQ(viewer->Close(), 0u);
    EXPECT_FALSE(NewProcessGetsTheLibrary());
    EXPECT_FALSE(HookBlockExists()) << "the block is gone once nobody holds it";
}

TEST_F(HookControlTest, NotificationPostedByHandStillFillsTheList) {
    viewer->ClickStart();
    TestWindow window(L"ByHand", L"posted by hand");
    viewer->PostNotification(window.AsWParam());
    // The number the library registers is routed to the same handler.
    viewer->PostNotification(window.AsWParam(), RegisterWindowMessageW(L"Faldivo hook"));
    EXPECT_EQ(SettledRows(L"ByHand", 2), (std::vector<ListRow>{{L"ByHand", L"posted by hand"},
                                                               {L"ByHand", L"posted by hand"}}));
}

TEST(HookControlFailure, StartThatFailsSaysSoInTheTitleBar) {
    // The block's name is taken before the viewer loads the library, so StartCBTHook fails.
    // A program that ran the hook a moment ago may hold the block for a second or so.
    ASSERT_TRUE(WaitUntil([] { return !HookBlockExists(); }, 10000));
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, L"HookCBTActivate");
    ASSERT_NE(squatter, nullptr);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    {
        ViewerProcess viewer = ViewerProcess::Start();
        ASSERT_NE(viewer.Window(), nullptr);
        viewer.ClickStart();
        EXPECT_FALSE(NewProcessGetsTheLibrary()) << "no hook was installed";
        EXPECT_EQ(CaptionOf(viewer), kNotStarted);
        // Not running: the next Start Hook tries again, and StopHook, dimmed, does nothing.
        EXPECT_TRUE(IsWindowEnabled(viewer.Button(L"Start Hook")));
        EXPECT_FALSE(IsWindowEnabled(viewer.Button(L"StopHook")));
        viewer.ClickStop();
        EXPECT_EQ(CaptionOf(viewer), kNotStarted);
        EXPECT_TRUE(viewer.Process().Running());
        EXPECT_EQ(viewer.Close(), 0u);
    }
    CloseHandle(squatter);
}

TEST_F(HookControlTest, RewrittenBlockPostsNothingAndStartsValuesReportAgain) {
    viewer->ClickStart();
    WritableBlock block;
    ASSERT_TRUE(block.Valid());
    const std::uint32_t viewerWindow = block.TargetWnd();
    const std::uint16_t number = block.NotifyMsg();

    // A close of every top-level window on the desktop, then of the viewer alone.
    block.Write(0xFFFF, WM_CLOSE);
    const std::string survivors = RunHelper(L"survive");
    EXPECT_EQ(FirstLineOf(survivors, "loaded"), std::vector<unsigned long>{1}) << "hooked";
    EXPECT_EQ(FirstLineOf(survivors, "alive"), std::vector<unsigned long>{3})
        << "the helper's own windows are still there";
    block.Write(viewerWindow, WM_CLOSE);
    ASSERT_TRUE(DestroyInHelper(2, L"Rewritten"));
    Sleep(200);
    EXPECT_TRUE(viewer->Process().Running()) << "the viewer was not closed";

    block.Write(viewerWindow, number);
    ASSERT_TRUE(DestroyInHelper(2, L"Restored", viewer.get()));
    EXPECT_EQ(SettledRows(L"Restored", 2), Expected(L"Restored", 2));
    EXPECT_TRUE(RowsOf(*viewer, L"Rewritten").empty());
}

TEST(HookControlLifecycle, LifecycleMessagesPostedToTheViewerChangeNothing) {
    for (UINT message : {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}) {
        SCOPED_TRACE("message " + std::to_string(message));
        ViewerProcess viewer = ViewerProcess::Start();
        ASSERT_NE(viewer.Window(), nullptr);
        viewer.ClickStart();
        PostMessageW(viewer.Window(), message, 0, 0);
        PostMessageW(viewer.List(), message, 0, 0);
        TestWindow window(L"AfterForgery", L"still reporting");
        viewer.PostNotification(window.AsWParam());
        EXPECT_TRUE(WaitUntil([&] { return viewer.RowCount() == 1; }, 10000));
        EXPECT_TRUE(viewer.Process().Running());
        EXPECT_EQ(viewer.Close(), 0u);
        EXPECT_FALSE(NewProcessGetsTheLibrary()) << "closing still removed the hook";
    }
}

TEST(TwoViewers, OneHookAtATimeAndEveryStopStops) {
    ViewerProcess first = ViewerProcess::Start();
    ViewerProcess second = ViewerProcess::Start();
    ASSERT_NE(first.Window(), nullptr);
    ASSERT_NE(second.Window(), nullptr);
    const auto listed = [](const ViewerProcess &viewer, const std::wstring &prefix, size_t rows) {
        WaitUntil([&] { return RowsOf(viewer, prefix).size() >= rows; }, 10000);
        Sleep(200);
        return RowsOf(viewer, prefix);
    };

    // The second start fails as a failed start does: the first viewer's hook is the only one,
    // and the second one's title bar says so.
    first.ClickStart();
    second.ClickStart();
    EXPECT_EQ(CaptionOf(first), L"Form1");
    EXPECT_EQ(CaptionOf(second), kNotStarted);
    ASSERT_TRUE(DestroyInHelper(3, L"BothStarted", &first));
    EXPECT_EQ(listed(first, L"BothStarted", 3), Expected(L"BothStarted", 3)) << "each once";
    EXPECT_TRUE(RowsOf(second, L"BothStarted").empty());

    first.ClickStop();
    second.ClickStop();
    EXPECT_EQ(CaptionOf(second), kNotStarted) << "its StopHook is dimmed: it never started";
    EXPECT_FALSE(DestroyInHelper(2, L"BothStopped")) << "no hook remains";
    EXPECT_TRUE(listed(first, L"BothStopped", 0).empty());
    EXPECT_TRUE(RowsOf(second, L"BothStopped").empty());

    // In turn: each viewer's start hooks, each stop unhooks.
    second.ClickStart();
    ASSERT_TRUE(DestroyInHelper(2, L"SecondsTurn", &second));
    second.ClickStop();
    first.ClickStart();
    ASSERT_TRUE(DestroyInHelper(2, L"FirstsTurn", &first));
    EXPECT_EQ(listed(second, L"SecondsTurn", 2), Expected(L"SecondsTurn", 2));
    EXPECT_EQ(listed(first, L"FirstsTurn", 2), Expected(L"FirstsTurn", 2));
    EXPECT_TRUE(RowsOf(first, L"SecondsTurn").empty());
    EXPECT_TRUE(RowsOf(second, L"FirstsTurn").empty());

    // A viewer closed while started leaves nothing that keeps the other from starting.
    EXPECT_EQ(first.Close(), 0u);
    second.ClickStart();
    ASSERT_TRUE(DestroyInHelper(2, L"AfterClose", &second));
    EXPECT_EQ(listed(second, L"AfterClose", 2), Expected(L"AfterClose", 2));
    EXPECT_EQ(second.Close(), 0u);
    EXPECT_FALSE(NewProcessGetsTheLibrary());
}

TEST(TwoViewers, AFailedStartIsTriedAgainByTheNextStartHook) {
    ViewerProcess first = ViewerProcess::Start();
    ViewerProcess second = ViewerProcess::Start();
    ASSERT_NE(first.Window(), nullptr);
    ASSERT_NE(second.Window(), nullptr);
    first.ClickStart();
    second.ClickStart();
    ASSERT_EQ(CaptionOf(second), kNotStarted);
    EXPECT_EQ(first.Close(), 0u);
    // No StopHook in between: the failed start left the viewer ready to try again.
    second.ClickStart();
    EXPECT_EQ(CaptionOf(second), L"Form1");
    ASSERT_TRUE(DestroyInHelper(2, L"TriedAgain", &second));
    EXPECT_TRUE(WaitUntil([&] { return RowsOf(second, L"TriedAgain").size() == 2; }, 10000));
    EXPECT_EQ(RowsOf(second, L"TriedAgain"), Expected(L"TriedAgain", 2));
    EXPECT_EQ(second.Close(), 0u);
    EXPECT_FALSE(NewProcessGetsTheLibrary());
}

TEST(HookControlLifecycle, LifecycleMessagePostedWhileTheWindowIsMovedChangesNothing) {
    // While the user moves the window, the system's own loop takes the messages from the queue.
    ViewerProcess viewer = ViewerProcess::Start();
    ASSERT_NE(viewer.Window(), nullptr);
    viewer.ClickStart();
    const DWORD thread = GetWindowThreadProcessId(viewer.Window(), nullptr);
    const auto moving = [thread] {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMOVESIZE) != 0;
    };
    PostMessageW(viewer.Window(), WM_SYSCOMMAND, SC_MOVE, 0);
    ASSERT_TRUE(WaitUntil(moving, 10000)) << "the move loop did not start";
    PostMessageW(viewer.Window(), WM_DESTROY, 0, 0);
    PostMessageW(viewer.Window(), WM_NCDESTROY, 0, 0);
    Sleep(200);
    PostMessageW(viewer.Window(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !moving(); }, 10000)) << "the move loop did not end";

    EXPECT_TRUE(viewer.Process().Running());
    EXPECT_TRUE(NewProcessGetsTheLibrary()) << "the hook still runs";
    TestWindow window(L"AfterMoving", L"still reporting");
    viewer.PostNotification(window.AsWParam());
    EXPECT_TRUE(WaitUntil([&] { return RowsOf(viewer, L"AfterMoving").size() == 1; }, 10000));
    EXPECT_EQ(viewer.Close(), 0u);
}

TEST_F(HookControlTest, ReportsAndNotificationsPostedByHandMixWithoutLossOrDoubles) {
    viewer->ClickStart();
    const HWND reader = viewer->Reader();
    ASSERT_NE(reader, nullptr);
    // The reader ends with the viewer, not at another program's word.
    PostMessageW(reader, WM_QUIT, 0, 0);

    constexpr int kEach = 40;
    std::vector<std::unique_ptr<TestWindow>> byHand;
    for (int i = 0; i < kEach; ++i)
        byHand.push_back(std::make_unique<TestWindow>(L"ByHand" + std::to_wstring(i),
                                                      L"Title " + std::to_wstring(i)));
    // The helper's windows wait until they are listed, so that none is gone before read, while
    // this test's own go to Form1 meanwhile.
    WindowsHeldUntilListed hooked(L"Hooked", kEach);
    std::thread poster([&] {
        for (const auto &window : byHand) {
            viewer->PostNotification(window->AsWParam());
            Sleep(7);
        }
    });
    EXPECT_TRUE(hooked.ReleaseAsListed(*viewer));
    poster.join();
    EXPECT_EQ(SettledRows(L"Hooked", kEach), Expected(L"Hooked", kEach)) << "through the reader";
    EXPECT_EQ(SettledRows(L"ByHand", kEach), Expected(L"ByHand", kEach)) << "posted to Form1";
}

TEST_F(HookControlTest, StopAndCloseWhileReportsAreInFlight) {
    const auto destroyAsync = [](const wchar_t *prefix) {
        return ChildProcess::Start(L"test_helper.exe",
                                   std::wstring(L"destroy 300 ") + prefix + L" 5", true);
    };
    viewer->ClickStart();
    ChildProcess stopped = destroyAsync(L"InFlight");
    // Stopped once the reports are flowing: the helper's start may take a while under Wine.
    ASSERT_TRUE(WaitUntil([&] { return !RowsOf(*viewer, L"InFlight").empty(); }, 10000));
    viewer->ClickStop();
    EXPECT_TRUE(viewer->Responds());
    stopped.ReadAllOutput(30000);
    EXPECT_EQ(stopped.Wait(30000), 0u);
    const std::vector<ListRow> rows = SettledRows(L"InFlight", 1);
    EXPECT_FALSE(rows.empty());
    // In order and each once; on a busy machine a window that lingers 5 ms is now and then gone
    // before it is read (the documented loss), so a row may be missing between two.
    const std::vector<ListRow> all = Expected(L"InFlight", 300);
    std::size_t next = 0;
    for (const ListRow &row : rows) {
        while (next < all.size() && !(all[next] == row))
            ++next;
        EXPECT_LT(next, all.size())
            << "out of order, twice, or unknown: " << testing::PrintToString(row.className);
        ++next;
    }

    viewer->ClickStart();
    ChildProcess closed = destroyAsync(L"Closing");
    ASSERT_TRUE(WaitUntil([&] { return !RowsOf(*viewer, L"Closing").empty(); }, 10000));
    EXPECT_EQ(viewer->Close(), 0u) << "the viewer ends while reports still come";
    closed.ReadAllOutput(30000);
    EXPECT_EQ(closed.Wait(30000), 0u) << "the hooked program goes on";
    EXPECT_FALSE(NewProcessGetsTheLibrary()) << "and no hook is left";
}

TEST(TwoViewers, ACommandMessageThatAnotherProgramSendsTheReaderRunsNothing) {
    constexpr UINT kRunCommand = WM_APP + 0x100; // the number the viewer's own thread sends
    const auto forge = [](HWND reader) {
        PostMessageW(reader, kRunCommand, 0, 0);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(reader, kRunCommand, 0, 0, SMTO_NORMAL, 2000, &ignored);
    };
    ViewerProcess first = ViewerProcess::Start();
    ViewerProcess second = ViewerProcess::Start();
    ASSERT_NE(first.Window(), nullptr);
    ASSERT_NE(second.Window(), nullptr);
    first.ClickStart();
    ASSERT_NE(first.Reader(), nullptr);
    // The start is not run again either: it would write the block anew.
    WritableBlock block;
    ASSERT_TRUE(block.Valid());
    const std::uint32_t reader = block.TargetWnd();
    const std::uint16_t number = block.NotifyMsg();
    block.Write(0, number);
    forge(first.Reader());
    EXPECT_EQ(block.TargetWnd(), 0u) << "the start ran again";
    block.Write(reader, number);
    EXPECT_TRUE(NewProcessGetsTheLibrary()) << "a running hook is not stopped";
    first.ClickStop();
    forge(first.Reader());
    EXPECT_FALSE(NewProcessGetsTheLibrary()) << "a stopped hook is not started";

    // A start that failed, and then the claim is free: the reader starts nothing of itself.
    first.ClickStart();
    second.ClickStart();
    ASSERT_EQ(CaptionOf(second), kNotStarted);
    ASSERT_NE(second.Reader(), nullptr);
    first.ClickStop();
    forge(second.Reader());
    EXPECT_FALSE(NewProcessGetsTheLibrary()) << "the failed start is not run again";
    EXPECT_EQ(CaptionOf(second), kNotStarted);
    EXPECT_EQ(first.Close(), 0u);
    EXPECT_EQ(second.Close(), 0u);
}

TEST_F(HookControlTest, AfterStartTheBlockNamesTheReaderAndReportsPostedToItBecomeRows) {
    // Gone before the hook runs, which would report it.
    TestWindow gone(L"PostedToTheReaderGone", L"gone");
    const WPARAM goneHandle = gone.AsWParam();
    gone.Destroy();
    viewer->ClickStart();
    const HWND reader = viewer->Reader();
    ASSERT_NE(reader, nullptr);
    const std::vector<unsigned long> block = FirstLineOf(RunHelper(L"block"), "block");
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[1], static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(reader)));
    // In order, an empty title as read, and no row for a window already gone.
    const TestWindow window(L"PostedToTheReader", L"straight");
    const TestWindow untitled(L"PostedToTheReaderUntitled", L"");
    for (const WPARAM handle : {window.AsWParam(), goneHandle, untitled.AsWParam()})
        PostMessageW(reader, WM_APP + 1, handle, 0);
    const std::vector<ListRow> expected = {{L"PostedToTheReader", L"straight"},
                                           {L"PostedToTheReaderUntitled", L""}};
    EXPECT_TRUE(WaitUntil([&] { return RowsOf(*viewer, L"PostedToTheReader") == expected; }, 10000))
        << testing::PrintToString(RowsOf(*viewer, L"PostedToTheReader"));
}
