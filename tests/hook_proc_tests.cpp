// The shipped library's hook procedure and the block routines, in this process, with blocks
// that the tests set up: what is posted, what is chained, and what a failed opening gives.
#include "hooklib/hook_block.h"
#include "support/handle_count.h"
#include "support/hook_chain.h"
#include "support/helper_output.h"
#include "support/notifications.h"
#include "support/process.h"
#include "support/shipped_library.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

using namespace testing_support;

namespace {

// A hook of the test's own that only hands events on.
LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The shipped library's procedure through this thread's chain.
ChainRun CallThroughChain(const ShippedLibrary &library, int code, WPARAM wParam, LPARAM lParam) {
    EXPECT_NE(library.HookProcedure(), nullptr) << "the shipped library did not load";
    const ChainRun run =
        testing_support::CallThroughChain(library.HookProcedure(), code, wParam, lParam);
    EXPECT_TRUE(run.driven) << "no CBT event reached the driver";
    return run;
}

UINT HookMessageNumber() {
    return RegisterWindowMessageW(L"Faldivo hook");
}

// A block made and filled by the test, as StartCBTHook would leave it, or as another program
// may rewrite it.
class TestBlock {
public:
    TestBlock(HWND target, UINT message) {
        map_ = CreateHookBlock();
        view_ = static_cast<HookBlock *>(MapViewOfFile(map_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        Write(reinterpret_cast<std::uintptr_t>(target), message);
        RecordHook(0x1234);
    }
    ~TestBlock() {
        UnmapViewOfFile(view_);
        CloseHandle(map_);
    }
    void RecordHook(std::uintptr_t hook) { view_->HookHandle = static_cast<std::uint32_t>(hook); }
    void Write(std::uintptr_t target, UINT message) {
        view_->TargetWnd = static_cast<std::uint32_t>(target);
        view_->NotifyMsg = static_cast<std::uint16_t>(message);
    }

private:
    HANDLE map_;
    HookBlock *view_;
};

// Under Wine a program that ran a hook of the library a moment ago (the desktop's own, say) may
// still hold the block for a second or so; a case that needs no block waits for it to go.
bool NoBlockRemains() {
    return WaitUntil(
        [] {
            HANDLE block = OpenFileMappingW(FILE_MAP_READ, FALSE, kHookBlockName);
            if (block != nullptr)
                CloseHandle(block);
            return block == nullptr;
        },
        10000);
}

// The block with rights that let everyone map it for reading and nobody for writing.
HANDLE CreateReadersOnlyBlock() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:(A;;0x000F0005;;;WD)", SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, 12,
                                      kHookBlockName);
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    LocalFree(descriptor);
    if (block != nullptr && existed) {
        // A block left by someone else has rights of its own: this one must be ours.
        CloseHandle(block);
        return nullptr;
    }
    return block;
}

} // namespace

TEST(HookProcedure, PostsForDestructionOnlyAndAlwaysChains) {
    HWND target = CreateMessageWindow();
    const UINT message = HookMessageNumber();
    TestBlock block(target, message);
    const ShippedLibrary library;
    struct Case {
        int code;
        int posts;
    };
    const Case cases[] = {{-1, 0},
                          {-100, 0},
                          {HCBT_MOVESIZE, 0},
                          {HCBT_MINMAX, 0},
                          {HCBT_QS, 0},
                          {HCBT_CREATEWND, 0},
                          {HCBT_DESTROYWND, 1},
                          {HCBT_ACTIVATE, 0},
                          {HCBT_CLICKSKIPPED, 0},
                          {HCBT_KEYSKIPPED, 0},
                          {HCBT_SYSCOMMAND, 0},
                          {HCBT_SETFOCUS, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        const WPARAM wParam = 0x1000 + static_cast<WPARAM>(c.code + 200);
        const LPARAM lParam = 0x77;
        const ChainRun run = CallThroughChain(library, c.code, wParam, lParam);
        EXPECT_EQ(run.result, kNextHookResult);
        EXPECT_EQ(run.chainedCalls, 1);
        EXPECT_EQ(run.chainedCode, c.code);
        EXPECT_EQ(run.chainedWParam, wParam);
        EXPECT_EQ(run.chainedLParam, lParam);
        const auto posted = CollectNotifications(message, 20);
        ASSERT_EQ(static_cast<int>(posted.size()), c.posts);
        for (const Notification &n : posted) {
            EXPECT_EQ(n.wParam, wParam);
            EXPECT_EQ(n.lParam, lParam);
        }
    }
    DestroyWindow(target);
}

TEST(HookProcedure, PostsOnlyWhatStartCouldHaveWritten) {
    // Another program may rewrite the block; every hooked process would post what it says.
    const TestWindow target(L"VelloranRewriteTarget", L"target"); // top-level: broadcasts reach it
    const UINT own = HookMessageNumber();
    const UINT foreign = RegisterWindowMessageW(L"VelloranTest.SomeoneElsesMessage");
    const auto window = reinterpret_cast<std::uintptr_t>(target.Handle());
    struct Case {
        const char *name;
        std::uintptr_t targetWnd;
        UINT notifyMsg;
        int posts;
    };
    const Case cases[] = {
        {"as Start wrote it", window, own, 1},
        {"to every top-level window", 0xFFFF, own, 0},
        // A post to no window is a message to the thread that destroys a window.
        {"to window 0", 0, own, 0},
        {"a close of the window", window, WM_CLOSE, 0},
        {"another program's registered number", window, foreign, 0},
        {"message 0", window, 0, 0},
    };
    TestBlock block(target.Handle(), own);
    const ShippedLibrary library;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        block.Write(c.targetWnd, c.notifyMsg);
        const ChainRun run = CallThroughChain(library, HCBT_DESTROYWND, 42, 0);
        EXPECT_EQ(run.result, kNextHookResult);
        EXPECT_EQ(run.chainedCalls, 1) << "chained whatever the block says";
        EXPECT_EQ(static_cast<int>(CollectNotifications(c.notifyMsg, 20).size()), c.posts);
    }
    EXPECT_TRUE(IsWindow(target.Handle()));
}

namespace {

// What reached the report window's procedure while no message was taken from the queue: a report
// handed over by a plain call.
struct HandedOver {
    UINT number = 0;
    int calls = 0;
    WPARAM wParam = 0;
    std::wstring className; // read inside the call, while the reported window still exists
};
HandedOver g_handedOver;

LRESULT CALLBACK RecordHandedOver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g_handedOver.number && message != 0) {
        ++g_handedOver.calls;
        g_handedOver.wParam = wParam;
        wchar_t className[64] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), className, 64);
        g_handedOver.className = className;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A thread of the test's own that runs one task at a time and stays between them, as a client's
// worker thread would; a task that does not end within a few seconds counts as blocked.
class Worker {
public:
    Worker() : thread_([this] { Run(); }) {}
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Runs `task` there; false when it blocked until this thread answered its sends.
    bool Do(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = std::move(task);
            done_ = false;
        }
        wake_.notify_all();
        // Not pumping: a task that sends to this thread's windows waits here.
        const DWORD start = GetTickCount();
        while (!Done() && GetTickCount() - start < 3000)
            Sleep(5);
        const bool inTime = Done();
        while (!Done())
            CollectNotifications(0, 20); // answers the send, so the task can end
        return inTime;
    }

private:
    bool Done() {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || task_ != nullptr; });
            if (quit_)
                return;
            auto task = std::move(task_);
            task_ = nullptr;
            lock.unlock();
            task();
            lock.lock();
            done_ = true;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> task_;
    bool done_ = false;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace

TEST(HookProcedure, OnTheStartThreadAnotherProgramsWindowIsHandedOverAtOnce) {
    // On 64-bit Windows the system runs the procedure for a 64-bit program on the thread that
    // installed the hook, while the program waits; called here as the system would call it. The
    // report window always belongs to this, the test's main thread.
    const ShippedLibrary library;
    g_handedOver = HandedOver{};
    g_handedOver.number = HookMessageNumber();
    HWND target = CreateMessageWindow();
    SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordHandedOver));
    ChildProcess helper = ChildProcess::Start(L"test_helper.exe", L"hold VelloranHeld 30000");
    HWND foreign = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (foreign = FindWindowW(L"VelloranHeld", nullptr)); }));
    const TestWindow own(L"VelloranOwnDoomed", L"own");
    Worker worker;

    enum class On { Main, Worker };
    struct Case {
        const char *name;
        On starts;
        bool startedAgainOnTheWorker;
        On calls;
        HWND dying;
        int handedOver;
        int posted;
    };
    const Case cases[] = {
        {"another program's window, on the start thread", On::Main, false, On::Main, foreign, 1, 0},
        {"the same, on another thread of this process", On::Main, false, On::Worker, foreign, 0, 1},
        {"a window of this program, on the start thread", On::Main, false, On::Main, own.Handle(),
         0, 1},
        // The system goes on calling the thread that installed the hook.
        {"a start repeated on another thread", On::Main, true, On::Main, foreign, 1, 0},
        // The report window is another thread's: a send would hold the hooked program until that
        // thread takes messages.
        {"the report window on another thread than the start", On::Worker, false, On::Worker,
         foreign, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto on = [&](On thread, std::function<void()> task) {
            if (thread == On::Main) {
                task();
                return true;
            }
            return worker.Do(std::move(task));
        };
        ASSERT_TRUE(on(c.starts, [&] { EXPECT_TRUE(library.StartCBTHook(target)); }));
        if (c.startedAgainOnTheWorker)
            on(On::Worker, [&] { EXPECT_TRUE(library.StartCBTHook(target)); });
        g_handedOver.calls = 0;
        g_handedOver.className.clear();
        const auto dying = reinterpret_cast<WPARAM>(c.dying);
        ChainRun run;
        EXPECT_TRUE(on(c.calls, [&] {
            run = CallThroughChain(library, HCBT_DESTROYWND, dying, 0);
        })) << "the procedure returned without waiting for another thread";
        EXPECT_EQ(run.chainedCalls, 1);
        EXPECT_EQ(g_handedOver.calls, c.handedOver) << "before the call returned";
        if (c.handedOver > 0) {
            EXPECT_EQ(g_handedOver.wParam, dying);
            EXPECT_EQ(g_handedOver.className, L"VelloranHeld");
        }
        const auto posted = CollectNotifications(g_handedOver.number, 50);
        EXPECT_EQ(CountFor(posted, static_cast<unsigned long>(dying)), c.posted);
        on(c.starts, [&] { library.StopCBTHook(); });
    }
    DestroyWindow(target);
}

TEST(HookBlockRoutines, OpeningGivesItsStatusAndZeroOutputsOnFailure) {
    enum class Fixture { None, Plain, ReadersOnly, TooLargeToMap };
    struct Case {
        const char *name;
        Fixture fixture;
        HookBlockAccess access;
        int status;
    };
    const Case cases[] = {
        {"no block, read-write", Fixture::None, HookBlockAccess::ReadWrite, kHookBlockMissing},
        {"no block, read-only", Fixture::None, HookBlockAccess::ReadOnly, kHookBlockMissing},
        {"block, read-write", Fixture::Plain, HookBlockAccess::ReadWrite, kHookBlockOpened},
        {"block, read-only", Fixture::Plain, HookBlockAccess::ReadOnly, kHookBlockOpened},
        // A block whose rights admit only readers, as the viewer's block is to a process of
        // lower integrity: a writer cannot open it, a reader can.
        {"readers' block, read-write", Fixture::ReadersOnly, HookBlockAccess::ReadWrite,
         kHookBlockMissing},
        {"readers' block, read-only", Fixture::ReadersOnly, HookBlockAccess::ReadOnly,
         kHookBlockOpened},
        // A mapping of that name too large for any view in a 32-bit process: opened, not mapped.
        {"unmappable block", Fixture::TooLargeToMap, HookBlockAccess::ReadOnly, kHookBlockUnmapped},
    };
    // The first lookup of a named object opens the directory of named objects for good.
    OpenFileMappingW(FILE_MAP_READ, FALSE, L"VelloranTest.NoSuchBlock");
    ASSERT_TRUE(NoBlockRemains());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE existing = nullptr;
        switch (c.fixture) {
        case Fixture::None:
            break;
        case Fixture::Plain:
            existing = CreateHookBlock();
            break;
        case Fixture::ReadersOnly:
            existing = CreateReadersOnlyBlock();
            break;
        case Fixture::TooLargeToMap:
            existing =
                CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE, 0,
                                   0x7FF00000, kHookBlockName);
            break;
        }
        if (c.fixture != Fixture::None) {
            ASSERT_NE(existing, nullptr);
        }
        HANDLE map = reinterpret_cast<HANDLE>(1);
        HookBlock *view = reinterpret_cast<HookBlock *>(1);
        const unsigned long handlesBefore = OpenHandleCount();
        EXPECT_EQ(OpenHookBlock(c.access, map, view), c.status);
        if (c.status != kHookBlockOpened) {
            EXPECT_EQ(OpenHandleCount(), handlesBefore) << "a failed opening leaves no handle";
        }
        if (c.status == kHookBlockOpened) {
            EXPECT_NE(map, nullptr);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->HookHandle, 0u) << "a new block is all zeros";
        } else {
            EXPECT_EQ(map, nullptr);
            EXPECT_EQ(view, nullptr);
        }
        CloseHookBlock(map, view);
        if (existing != nullptr)
            CloseHandle(existing);
    }
    CloseHookBlock(nullptr, nullptr); // zero inputs are tolerated
}

TEST(HookBlockRoutines, ReaderOfAReadOnlyBlockStillReports) {
    // As a process of lower integrity sees the viewer's block: readable, not writable.
    HWND target = CreateMessageWindow();
    const UINT message = HookMessageNumber();
    ASSERT_TRUE(NoBlockRemains());
    HANDLE block = CreateReadersOnlyBlock();
    ASSERT_NE(block, nullptr) << "the block is this test's own";
    // The creator's own handle may still write: it fills the block as a start would.
    auto *values = static_cast<HookBlock *>(MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(values, nullptr);
    values->TargetWnd = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(target));
    values->NotifyMsg = static_cast<std::uint16_t>(message);
    UnmapViewOfFile(values);

    const ShippedLibrary library; // loaded after: it only opens the block made here
    const ChainRun run = CallThroughChain(library, HCBT_DESTROYWND, 42, 0);
    EXPECT_EQ(run.result, kNextHookResult);
    EXPECT_EQ(run.chainedCalls, 1);
    const auto posted = CollectNotifications(message, 20);
    ASSERT_EQ(posted.size(), 1u) << "the destruction was reported";
    EXPECT_EQ(posted[0].wParam, 42u);
    CloseHandle(block);
    DestroyWindow(target);
}

TEST(HookBlockRoutines, StopRemovesOnlyTheHookThisProcessInstalled) {
    // The block records a hook that the library did not install, as it does when another
    // viewer's start wrote it: that hook is its owner's to remove.
    HHOOK hook = SetWindowsHookExW(WH_CBT, PassOn, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    {
        TestBlock block(nullptr, 0);
        block.RecordHook(reinterpret_cast<std::uintptr_t>(hook));
        const ShippedLibrary library;
        library.StopCBTHook();
    }
    EXPECT_TRUE(UnhookWindowsHookEx(hook)) << "StopCBTHook left it installed";
}

TEST(HookBlockRoutines, NameTakenByAnotherKindOfObject) {
    // In a process of its own: the helper takes the name before the library loads there.
    ASSERT_TRUE(NoBlockRemains());
    DWORD code = 1;
    const std::string output = RunHelper(L"squat", &code);
    EXPECT_EQ(code, 0u) << output;
    EXPECT_EQ(FirstLineOf(output, "squatted"), std::vector<unsigned long>{1}) << output;
    EXPECT_EQ(FirstLineOf(output, "open"),
              (std::vector<unsigned long>{static_cast<unsigned long>(kHookBlockMissing), 1, 1}))
        << "status -1, both outputs 0";
    EXPECT_EQ(FirstLineOf(output, "start"), std::vector<unsigned long>{0})
        << "StartCBTHook returns False";
    const auto chained = LinesOf(output, "chained");
    ASSERT_EQ(chained.size(), 3u) << output;
    for (const auto &line : chained) {
        EXPECT_EQ(line,
                  (std::vector<unsigned long>{1, static_cast<unsigned long>(kNextHookResult), 0}))
            << "the hook still chains, returns the next hook's result and posts nothing";
    }
    EXPECT_EQ(FirstLineOf(output, "hooks"), std::vector<unsigned long>{0})
        << "StartCBTHook installed nothing";
    EXPECT_EQ(FirstLineOf(output, "appeared"), (std::vector<unsigned long>{1, 1}))
        << "a block that appears later is found at the next event, which it reports";
}

TEST(HookLibraryLifetime, NothingOfTheBlockOutlivesTheLibraryOrAStart) {
    // In a helper of its own, which this process leaves the block's name to.
    struct Case {
        const char *name;
        const wchar_t *arguments;
        bool loadMakesTheBlock;
        unsigned long starts;
    };
    const Case cases[] = {
        {"a block of its own", L"unload", true, 3},
        // The load cannot make it, and a start cannot write it: read through the fallback.
        {"a block that admits only readers", L"unload readers", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(NoBlockRemains());
        const std::string output = RunHelper(c.arguments);
        const auto handles = FirstLineOf(output, "handles");
        const auto views = FirstLineOf(output, "views");
        ASSERT_EQ(handles.size(), 5u) << output;
        ASSERT_EQ(views.size(), 5u) << output;
        if (!c.loadMakesTheBlock) {
            ASSERT_EQ(FirstLineOf(output, "readers"), std::vector<unsigned long>{1}) << output;
        }
        EXPECT_EQ(handles[1], handles[0] + (c.loadMakesTheBlock ? 1 : 0))
            << "the block's handle, held while loaded";
        EXPECT_EQ(handles[2], handles[1]) << "the first event's view keeps no handle of its own";
        EXPECT_EQ(views[2], views[1] + 1) << "one view, for every event that follows";
        EXPECT_EQ(handles[3], handles[2]) << "no handle more for many events and starts";
        EXPECT_EQ(views[3], views[2]) << "no view more for many events and starts";
        EXPECT_EQ(handles[4], handles[0]) << "closed as the library left";
        EXPECT_EQ(views[4], views[0]) << "unmapped as the library left";
        EXPECT_EQ(FirstLineOf(output, "started"), std::vector<unsigned long>{c.starts});
        EXPECT_EQ(FirstLineOf(output, "unloaded"), std::vector<unsigned long>{1});
    }
}
