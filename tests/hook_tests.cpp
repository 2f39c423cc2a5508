// The hook library as its clients and the system meet it: loaded through its import library,
// its block shared with other processes, its hook run in processes of their own.
#include "hooklib/wendrel.h"
#include "support/helper_output.h"
#include "support/notifications.h"
#include "support/pe_image.h"
#include "support/process.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

using namespace testing_support;

namespace {

struct BlockValues {
    std::uint32_t hookHandle;
    std::uint32_t targetWnd;
    std::uint16_t notifyMsg;
};

// Read with the test's own calls, not the library's, byte by byte as the layout fixes them.
bool ReadBlock(BlockValues &values, unsigned char (&bytes)[12]) {
    HANDLE map = OpenFileMappingW(FILE_MAP_READ, FALSE, L"HookCBTActivate");
    if (map == nullptr)
        return false;
    const void *view = MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0);
    if (view != nullptr) {
        std::memcpy(bytes, view, 12);
        std::memcpy(&values.hookHandle, bytes, 4);
        std::memcpy(&values.targetWnd, bytes + 4, 4);
        std::memcpy(&values.notifyMsg, bytes + 8, 2);
        UnmapViewOfFile(view);
    }
    CloseHandle(map);
    return view != nullptr;
}

BlockValues ReadBlock() {
    BlockValues values{};
    unsigned char bytes[12];
    EXPECT_TRUE(ReadBlock(values, bytes));
    return values;
}

UINT HookMessageNumber() {
    return RegisterWindowMessageW(L"Faldivo hook");
}

class HookTest : public ::testing::Test {
protected:
    void SetUp() override { target = CreateMessageWindow(); }
    void TearDown() override {
        StopCBTHook();
        DestroyWindow(target);
    }

    // Runs the helper to destroy `count` windows, and collects what reached `target` meanwhile.
    std::vector<Notification> DestroyInHelper(int count, const wchar_t *prefix,
                                              std::string &output) {
        ChildProcess helper = ChildProcess::Start(
            L"test_helper.exe", L"destroy " + std::to_wstring(count) + L" " + prefix, true);
        output = helper.ReadAllOutput(30000);
        EXPECT_EQ(helper.Wait(30000), 0u);
        // Posts from the helper are all queued by the time it has ended; take them all.
        return CollectNotifications(HookMessageNumber(), 300);
    }

    HWND target = nullptr;
};

} // namespace

TEST(HookLibraryFile, ExportsByOrdinalAndImportsOnlyKernelAndUser) {
    const PeImage image = ReadPeImage(SiblingPath(L"WENDREL.DLL"));
    ASSERT_TRUE(image.valid);
    EXPECT_TRUE(image.isDll);
    EXPECT_EQ(image.machine, IMAGE_FILE_MACHINE_I386);
    const std::map<WORD, std::string> expected = {
        {1, "GetHookMsgString"}, {2, "StopCBTHook"}, {3, "StartCBTHook"}};
    EXPECT_EQ(image.exportsByOrdinal, expected);
    std::set<std::string> dlls;
    for (const auto &entry : image.imports)
        dlls.insert(entry.first);
    EXPECT_EQ(dlls, (std::set<std::string>{"KERNEL32.DLL", "USER32.DLL"}));

    HMODULE library = GetModuleHandleW(L"WENDREL.DLL");
    ASSERT_NE(library, nullptr) << "loaded through the import library";
    for (const auto &[ordinal, name] : expected) {
        EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCEA(ordinal)),
                  GetProcAddress(library, name.c_str()))
            << name;
    }
}

TEST(HookLibraryFile, ViewerImportsOnlyStartAndStopByName) {
    const PeImage image = ReadPeImage(SiblingPath(L"Velloran.exe"));
    ASSERT_TRUE(image.imports.count("WENDREL.DLL"));
    std::vector<std::string> functions = image.imports.at("WENDREL.DLL");
    std::sort(functions.begin(), functions.end());
    EXPECT_EQ(functions, (std::vector<std::string>{"StartCBTHook", "StopCBTHook"}));
}

TEST_F(HookTest, BlockExistsAndIsZeroAfterLoad) {
    BlockValues values{};
    unsigned char bytes[12];
    ASSERT_TRUE(ReadBlock(values, bytes));
    for (unsigned char byte : bytes)
        EXPECT_EQ(byte, 0);
}

TEST_F(HookTest, StartRecordsWindowHookAndMessageNumber) {
    ASSERT_TRUE(StartCBTHook(target));
    const BlockValues values = ReadBlock();
    EXPECT_EQ(values.targetWnd, reinterpret_cast<std::uintptr_t>(target));
    EXPECT_NE(values.hookHandle, 0u);
    EXPECT_NE(values.notifyMsg, 0u);
    EXPECT_EQ(values.notifyMsg, HookMessageNumber() & 0xFFFF);
}

TEST_F(HookTest, HookMessageNameIsOneConstantString) {
    const wchar_t *first = GetHookMsgString();
    EXPECT_EQ(GetHookMsgString(), first);
    EXPECT_STREQ(first, L"Faldivo hook");
}

TEST_F(HookTest, AnotherProcessSeesTheSameBlock) {
    ASSERT_TRUE(StartCBTHook(target));
    const BlockValues values = ReadBlock();
    DWORD code = 0;
    const auto seen = FirstLineOf(RunHelper(L"block", &code), "block");
    EXPECT_EQ(code, 0u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], values.hookHandle);
    EXPECT_EQ(seen[1], values.targetWnd);
    EXPECT_EQ(seen[2], values.notifyMsg);
    EXPECT_EQ(ReadBlock().hookHandle, values.hookHandle) << "its load left the values alone";
}

TEST_F(HookTest, EachWindowDestroyedElsewhereIsPostedOnce) {
    ASSERT_TRUE(StartCBTHook(target));
    std::string output;
    const auto posted = DestroyInHelper(5, L"HookTestWindow", output);
    EXPECT_EQ(FirstLineOf(output, "loaded"), std::vector<unsigned long>{1})
        << "the system loaded the library into the helper";
    const auto windows = FirstNumbers(output, "window");
    ASSERT_EQ(windows.size(), 5u);
    for (unsigned long window : windows) {
        EXPECT_EQ(CountFor(posted, window), 1) << window;
    }
    for (const Notification &n : posted)
        EXPECT_EQ(n.lParam, 0) << "the hook's LParam for a destruction";
}

TEST_F(HookTest, CreatingAndOtherEventsPostNothing) {
    ASSERT_TRUE(StartCBTHook(target));
    DWORD code = 0;
    const std::string output = RunHelper(L"create 3 HookTestMade", &code);
    EXPECT_EQ(FirstLineOf(output, "loaded"), std::vector<unsigned long>{1});
    const auto posted = CollectNotifications(HookMessageNumber(), 300);
    const auto windows = FirstNumbers(output, "window");
    ASSERT_EQ(windows.size(), 3u);
    for (unsigned long window : windows)
        EXPECT_EQ(CountFor(posted, window), 0) << window;
}

TEST_F(HookTest, StopEndsReportsAndStartHooksAgain) {
    ASSERT_TRUE(StartCBTHook(target));
    const std::uint32_t hook = ReadBlock().hookHandle;
    StopCBTHook();
    StopCBTHook(); // the stale handle fails quietly
    EXPECT_EQ(ReadBlock().hookHandle, hook) << "the stop leaves the block as it was";

    std::string output;
    auto posted = DestroyInHelper(3, L"HookTestStopped", output);
    EXPECT_EQ(FirstLineOf(output, "loaded"), std::vector<unsigned long>{0})
        << "a new process no longer gets the library";
    for (unsigned long window : FirstNumbers(output, "window"))
        EXPECT_EQ(CountFor(posted, window), 0);

    ASSERT_TRUE(StartCBTHook(target));
    posted = DestroyInHelper(3, L"HookTestRestarted", output);
    const auto windows = FirstNumbers(output, "window");
    ASSERT_EQ(windows.size(), 3u);
    for (unsigned long window : windows)
        EXPECT_EQ(CountFor(posted, window), 1);
}

TEST_F(HookTest, SecondStartInOneProcessKeepsOneHookThatOneStopRemoves) {
    ASSERT_TRUE(StartCBTHook(target));
    ASSERT_TRUE(StartCBTHook(target));
    std::string output;
    const auto posted = DestroyInHelper(3, L"HookTestStartedTwice", output);
    const auto windows = FirstNumbers(output, "window");
    ASSERT_EQ(windows.size(), 3u);
    for (unsigned long window : windows)
        EXPECT_EQ(CountFor(posted, window), 1) << "posted once, by one hook";
    StopCBTHook();
    EXPECT_EQ(FirstLineOf(RunHelper(L"probe"), "loaded"), std::vector<unsigned long>{0})
        << "one stop leaves no hook";
}

TEST_F(HookTest, StartWithAHandleThatNamesNoWindowStillInstalls) {
    HWND nowhere = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7FFFFFF0));
    ASSERT_TRUE(StartCBTHook(nowhere));
    EXPECT_EQ(ReadBlock().targetWnd, 0x7FFFFFF0u);
    // Its posts fail in silence; the hooked process carries on.
    std::string output;
    DestroyInHelper(3, L"HookTestNowhere", output);
    EXPECT_EQ(FirstLineOf(output, "loaded"), std::vector<unsigned long>{1});
    EXPECT_EQ(FirstNumbers(output, "window").size(), 3u);
}

TEST_F(HookTest, HookedProcessHandlesAndViewsStayFlatOverManyEvents) {
    ASSERT_TRUE(StartCBTHook(target));
    DWORD code = 1;
    const std::string output = RunHelper(L"events 4000", &code);
    CollectNotifications(HookMessageNumber(), 300);
    EXPECT_EQ(code, 0u);
    // From after the first tenth (the library and its block are in by then) to the end.
    const auto warm = FirstLineOf(output, "warm");
    const auto after = FirstLineOf(output, "after");
    ASSERT_EQ(warm.size(), 3u) << output;
    ASSERT_EQ(after.size(), 3u) << output;
    EXPECT_EQ(after[0], warm[0]) << "handles";
    EXPECT_EQ(after[2], warm[2]) << "mapped views";
    EXPECT_EQ(FirstLineOf(output, "loaded"), std::vector<unsigned long>{1});
}

TEST_F(HookTest, HookedProgramSeesEachChangeOfTheBlockAtItsNextEvent) {
    // One helper stays hooked throughout, so whatever it keeps of the block from its first
    // events would show: a stop, a start with another window, a block rewritten from outside.
    HANDLE go = CreateEventW(nullptr, FALSE, FALSE, L"VelloranTest.Go");
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, L"VelloranTest.Done");
    HWND other = CreateMessageWindow();
    ASSERT_TRUE(StartCBTHook(target));
    ChildProcess helper = ChildProcess::Start(L"test_helper.exe", L"rounds 4", true);
    const auto round = [&] {
        SetEvent(go);
        EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
        return CollectNotifications(HookMessageNumber(), 200);
    };
    struct Counts {
        int target, other;
        bool operator==(const Counts &) const = default;
    };
    const auto counts = [&](const std::vector<Notification> &posted) {
        return Counts{CountPostedTo(posted, target), CountPostedTo(posted, other)};
    };
    EXPECT_EQ(counts(round()), (Counts{1, 0})) << "started";
    StopCBTHook();
    EXPECT_EQ(counts(round()), (Counts{0, 0})) << "stopped";
    ASSERT_TRUE(StartCBTHook(other));
    EXPECT_EQ(counts(round()), (Counts{0, 1})) << "started again with another window";
    {
        HANDLE map = OpenFileMappingW(FILE_MAP_WRITE, FALSE, L"HookCBTActivate");
        auto *values = static_cast<std::uint32_t *>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0));
        ASSERT_NE(values, nullptr);
        values[1] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(target));
        UnmapViewOfFile(values);
        CloseHandle(map);
    }
    EXPECT_EQ(counts(round()), (Counts{1, 0})) << "the block rewritten to the first window";
    SetEvent(go); // the helper may end
    EXPECT_EQ(helper.Wait(10000), 0u);
    EXPECT_EQ(FirstLineOf(helper.ReadAllOutput(1000), "loaded"), std::vector<unsigned long>{1});
    DestroyWindow(other);
    CloseHandle(go);
    CloseHandle(done);
}

TEST(HookLibraryLifetime, StartFailsWhenTheHookCannotBeInstalled) {
    const std::string output = RunHelper(L"nohooks");
    ASSERT_EQ(FirstLineOf(output, "desktop"), std::vector<unsigned long>{1}) << output;
    EXPECT_EQ(FirstLineOf(output, "start"), std::vector<unsigned long>{0}) << output;
    EXPECT_EQ(FirstLineOf(output, "claim"), std::vector<unsigned long>{0})
        << "the claim went with the failed install: another viewer may start";
    EXPECT_EQ(FirstLineOf(output, "hook"), std::vector<unsigned long>{0}) << output;
}
