// Elevated and ordinary programs of one user on one desktop. This process loads the library
// first, so it makes the block, and plays the program run as administrator; helpers and viewers
// started with the ordinary half of the split token play the user's other programs.
#include "hooklib/wendrel.h"
#include "support/helper_output.h"
#include "support/notifications.h"
#include "support/process.h"
#include "support/split_token.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <aclapi.h>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

constexpr wchar_t kBlockName[] = L"HookCBTActivate";

class Token {
public:
    explicit Token(HANDLE token) : token_(token) {}
    ~Token() {
        if (token_ != nullptr)
            CloseHandle(token_);
    }
    Token(const Token &) = delete;
    Token &operator=(const Token &) = delete;
    HANDLE get() const { return token_; }

private:
    HANDLE token_;
};

bool NewProcessGetsTheLibrary() {
    return FirstLineOf(RunHelper(L"probe"), "loaded") == std::vector<unsigned long>{1};
}

} // namespace

TEST(DesktopAccess, TheBlockHasADaclThatGivesEveryoneNothingBeyondReading) {
    HANDLE block = OpenFileMappingW(READ_CONTROL, FALSE, kBlockName);
    ASSERT_NE(block, nullptr);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(block, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PRESENT) << "rights of its own, not whatever the creator had";
    ASSERT_NE(dacl, nullptr) << "a NULL DACL lets anyone do anything";

    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(everyone);
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size));
    constexpr ACCESS_MASK kReading = GENERIC_READ | FILE_MAP_READ | READ_CONTROL | SYNCHRONIZE;
    for (WORD index = 0; index < dacl->AceCount; ++index) {
        ACE_HEADER *ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, index, reinterpret_cast<void **>(&ace)));
        if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        auto *allowed = reinterpret_cast<ACCESS_ALLOWED_ACE *>(ace);
        if (EqualSid(&allowed->SidStart, everyone)) {
            EXPECT_EQ(allowed->Mask & ~kReading, 0u) << "Everyone may only read";
        }
    }
    LocalFree(descriptor);
    CloseHandle(block);

    // A logon that is not interactive (a service, a network logon) opens nothing.
    const Token nonInteractive(CreateNonInteractiveToken());
    ASSERT_NE(nonInteractive.get(), nullptr);
    DWORD code = 0;
    const std::string output = RunHelper(L"block", &code, 30000, nonInteractive.get());
    EXPECT_NE(output.find("no block"), std::string::npos) << output;
}

TEST(DesktopAccess, OrdinaryProgramsReportAndStartBesideAnElevatedOne) {
    // What Windows would have given the block made here, had it come with no rights of its own.
    HANDLE block = OpenFileMappingW(READ_CONTROL | WRITE_DAC, FALSE, kBlockName);
    ASSERT_NE(block, nullptr);
    ApplyElevatedDefaultRights(block);
    const Token ordinary(CreateOrdinaryHalfToken());
    ASSERT_NE(ordinary.get(), nullptr);

    // An ordinary program's windows reach the elevated program's window.
    HWND target = CreateMessageWindow();
    ASSERT_TRUE(StartCBTHook(target));
    ChildProcess helper =
        ChildProcess::Start(L"test_helper.exe", L"destroy 3 OrdinaryProgram", true, ordinary.get());
    const std::string output = helper.ReadAllOutput(30000);
    EXPECT_EQ(helper.Wait(30000), 0u);
    const auto posted = CollectNotifications(RegisterWindowMessageW(L"Faldivo hook"), 300);
    EXPECT_EQ(FirstLineOf(output, "loaded"), std::vector<unsigned long>{1}) << output;
    const auto windows = FirstNumbers(output, "window");
    ASSERT_EQ(windows.size(), 3u) << output;
    for (unsigned long window : windows)
        EXPECT_EQ(CountFor(posted, window), 1) << "reported through the block";

    // Stopped, but still holding the block: an ordinary viewer starts the hook itself.
    StopCBTHook();
    DestroyWindow(target);
    {
        ViewerProcess viewer = ViewerProcess::Start(ordinary.get());
        ASSERT_NE(viewer.Window(), nullptr);
        viewer.ClickStart();
        EXPECT_TRUE(NewProcessGetsTheLibrary()) << "the ordinary viewer's start installed its hook";
        RunHelper(L"destroy 2 OrdinaryViewer 30");
        EXPECT_TRUE(WaitUntil([&] { return viewer.RowCount() >= 2; }, 10000)) << "and reports";
        EXPECT_EQ(viewer.Close(), 0u);
    }
    EXPECT_FALSE(NewProcessGetsTheLibrary());
    CloseHandle(block);
}

TEST(DesktopAccess, NoRightOfTheBlockOrTheClaimChangesTheObjectItself) {
    // The claim exists while this process holds the hook.
    const HWND target = CreateMessageWindow();
    ASSERT_TRUE(StartCBTHook(target));
    struct Named {
        const char *name;
        HANDLE object;
    };
    const Named objects[] = {
        {"the block", OpenFileMappingW(READ_CONTROL, FALSE, kBlockName)},
        {"the claim", OpenEventW(READ_CONTROL, FALSE, L"HookCBTActivate.Owner")},
    };
    constexpr ACCESS_MASK kChangesTheObject = WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_ALL;
    for (const Named &named : objects) {
        SCOPED_TRACE(named.name);
        ASSERT_NE(named.object, nullptr);
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_EQ(GetSecurityInfo(named.object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, &dacl, nullptr, &descriptor),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_NE(dacl, nullptr);
        int allowed = 0;
        for (WORD index = 0; index < dacl->AceCount; ++index) {
            ACE_HEADER *ace = nullptr;
            ASSERT_TRUE(GetAce(dacl, index, reinterpret_cast<void **>(&ace)));
            if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE)
                continue;
            ++allowed;
            EXPECT_EQ(reinterpret_cast<ACCESS_ALLOWED_ACE *>(ace)->Mask & kChangesTheObject, 0u)
                << "ACE " << index;
        }
        EXPECT_GT(allowed, 0) << "the interactive users may use it";
        LocalFree(descriptor);
        CloseHandle(named.object);
    }
    // The claim only tells that it exists: nobody may signal or reset it, its maker included.
    HANDLE toWaitOn = OpenEventW(SYNCHRONIZE, FALSE, L"HookCBTActivate.Owner");
    EXPECT_NE(toWaitOn, nullptr);
    if (toWaitOn != nullptr)
        CloseHandle(toWaitOn);
    SetLastError(0);
    HANDLE toChange = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"HookCBTActivate.Owner");
    EXPECT_EQ(toChange, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    if (toChange != nullptr)
        CloseHandle(toChange);
    // Another program of this user, refused the block's full open, opens what it needs: its
    // hook still reads and reports through the block.
    DWORD code = 0;
    const std::string output = RunHelper(L"destroy 2 LeastRights", &code);
    EXPECT_EQ(code, 0u);
    const auto posted = CollectNotifications(RegisterWindowMessageW(L"Faldivo hook"), 300);
    for (unsigned long window : FirstNumbers(output, "window"))
        EXPECT_EQ(CountFor(posted, window), 1) << "reported through the block";
    EXPECT_EQ(FirstNumbers(output, "window").size(), 2u) << output;
    StopCBTHook();
    DestroyWindow(target);
}
