// What the viewer calls, and with what, read from Wine's traces of the real program: relay for
// the system's functions, snoop for the hook library's. The test runs with its standard error
// going to a log that the viewer's trace lands in too.
#include "support/helper_output.h"
#include "support/list_input.h"
#include "support/process.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

using namespace testing_support;

namespace {

constexpr wchar_t kRelayInclude[] =
    L"user32.ChangeWindowMessageFilter;kernel32.LoadLibraryW;kernel32.FreeLibrary;"
    L"user32.GetWindowTextW;user32.InternalGetWindowText;user32.GetClassNameW;"
    L"user32.SendMessageW;user32.MessageBeep";

std::string LogPath() {
    const char *path = std::getenv("VELLORAN_TRACE_LOG");
    return path != nullptr ? path : "";
}

// Windows' view of a Unix path, through Wine's Z: drive.
std::wstring WindowsPath(const std::string &unixPath) {
    std::wstring path = L"Z:";
    for (char c : unixPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

std::string ReadFrom(const std::string &unixPath, size_t offset) {
    std::ifstream in(WindowsPath(unixPath).c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return offset < all.size() ? all.substr(offset) : std::string();
}

size_t LogSize() {
    return ReadFrom(LogPath(), 0).size();
}

int CountMatches(const std::string &text, const std::string &pattern) {
    const std::regex expression(pattern, std::regex::icase);
    return static_cast<int>(std::distance(
        std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
}

void SetWineValue(const wchar_t *key, const wchar_t *name, const wchar_t *value) {
    HKEY handle;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return;
    if (value != nullptr)
        RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value),
                       static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(handle, name);
    RegCloseKey(handle);
}

// The prefix reports the given platform version (null: Wine's default) while it lives.
class ReportedPlatform {
public:
    explicit ReportedPlatform(const wchar_t *version) {
        SetWineValue(L"Software\\Wine", L"Version", version);
    }
    ~ReportedPlatform() { SetWineValue(L"Software\\Wine", L"Version", nullptr); }
};

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(LogPath().empty()) << "run through ctest, which sets the log";
        SetWineValue(L"Software\\Wine\\Debug", L"RelayInclude", kRelayInclude);
    }
    void TearDown() override { SetWineValue(L"Software\\Wine\\Debug", L"RelayInclude", nullptr); }

    // Runs `steps` against a viewer started with the relay trace, closes it, and returns what
    // it traced.
    template <class Steps> std::string Traced(Steps steps) {
        const size_t start = LogSize();
        SetEnvironmentVariableW(L"WINEDEBUG", L"+relay,+snoop,+seh");
        ViewerProcess viewer = ViewerProcess::Start();
        SetEnvironmentVariableW(L"WINEDEBUG", L"-all");
        EXPECT_NE(viewer.Window(), nullptr);
        if (viewer.Window() != nullptr) {
            steps(viewer);
            EXPECT_EQ(viewer.Close(), 0u);
        }
        const std::string trace = ReadFrom(LogPath(), start);
        // Wine swallows faults in window procedures; its exception trace still names them.
        EXPECT_EQ(CountMatches(trace, "code=c0000005"), 0) << "an access violation in the viewer";
        return trace;
    }
};

std::string Hex8(UINT_PTR value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", static_cast<unsigned>(value));
    return text;
}

// The value returned by the first call of `function` that `call` (a position in the trace)
// makes, read from its Ret line on the same thread; empty when there is none.
std::string ReturnedBy(const std::string &trace, size_t call, const std::string &function) {
    const size_t lineStart = trace.rfind('\n', call) + 1;
    const std::string thread = trace.substr(lineStart, trace.find(':', lineStart) - lineStart);
    const std::regex ret("(^|\n)" + thread + ":Ret  " + function + "\\(\\) retval=([0-9a-f]+)");
    std::smatch match;
    const std::string after = trace.substr(call);
    return std::regex_search(after, match, ret) ? match[2].str() : std::string();
}

bool NewProcessGetsTheLibrary() {
    return FirstLineOf(RunHelper(L"probe"), "loaded") == std::vector<unsigned long>{1};
}

} // namespace

TEST_F(TraceTest, StartAdmitsBothMessageNumbersFromSixOnAndReportsOnEveryPlatform) {
    const std::string registered = Hex8(RegisterWindowMessageW(L"Faldivo hook"));
    struct Case {
        const wchar_t *version; // as Wine names it; null for its default (10.0)
        bool filter;
    };
    const Case cases[] = {{L"win2k", false}, {L"winxp", false}, {L"vista", true}, {nullptr, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.version ? c.version : L"default")));
        const ReportedPlatform platform(c.version);
        int rows = 0;
        const std::string trace = Traced([&](ViewerProcess &viewer) {
            viewer.ClickStart();
            RunHelper(L"destroy 3 Reported 30");
            viewer.WaitForRows(5);
            for (const ListRow &row : viewer.Rows())
                rows += row.className.rfind(L"Reported", 0) == 0 ? 1 : 0;
        });
        EXPECT_EQ(rows, 3) << "windows destroyed in another process are listed";
        EXPECT_EQ(CountMatches(trace, R"(CALL WENDREL\.StartCBTHook\()"), 1);
        EXPECT_EQ(
            CountMatches(trace, R"(Call user32\.ChangeWindowMessageFilter\(00008001,00000001\))"),
            c.filter ? 1 : 0);
        EXPECT_EQ(CountMatches(trace, "Call user32\\.ChangeWindowMessageFilter\\(" + registered +
                                          ",00000001\\)"),
                  c.filter ? 1 : 0);
        const std::regex loadUser32(R"(Call KERNEL32\.LoadLibraryW\([0-9a-f]+ L"user32\.dll"\))",
                                    std::regex::icase);
        std::smatch load;
        ASSERT_EQ(std::regex_search(trace, load, loadUser32), c.filter)
            << "user32 is loaded by name only for the filter";
        if (c.filter) {
            const size_t at = static_cast<size_t>(load.position(0));
            const std::string module = ReturnedBy(trace, at, "KERNEL32.LoadLibraryW");
            ASSERT_FALSE(module.empty());
            EXPECT_EQ(
                CountMatches(trace.substr(at), "Call KERNEL32\\.FreeLibrary\\(" + module + "\\)"),
                1)
                << "the reference taken for the filter is released";
        }
    }
}

TEST_F(TraceTest, NotificationReadsTheTitleFirstAndMakesTheNewRowVisible) {
    TestWindow window(L"TraceOrder", L"traced");
    HWND list = nullptr;
    const std::string trace = Traced([&](ViewerProcess &viewer) {
        list = viewer.List();
        for (int i = 0; i < 3; ++i)
            viewer.PostNotification(window.AsWParam());
        viewer.WaitForRows(3);
        WaitUntil([&] { return viewer.SelectedIndex() == 2; }, 10000);
    });
    const std::string handle = Hex8(window.AsWParam());
    const size_t title = trace.find("Call user32.GetWindowTextW(" + handle);
    const size_t className = trace.find("Call user32.GetClassNameW(" + handle);
    ASSERT_NE(title, std::string::npos);
    ASSERT_NE(className, std::string::npos);
    EXPECT_LT(title, className) << "the title is read before the class name";
    // LVM_ENSUREVISIBLE for the newest row, a partly visible row accepted.
    EXPECT_GE(CountMatches(trace, "Call user32\\.SendMessageW\\(" +
                                      Hex8(reinterpret_cast<UINT_PTR>(list)) +
                                      ",00001013,00000002,00000001\\)"),
              1);
}

TEST_F(TraceTest, TheReaderReadsTheTitleFirstToo) {
    TestWindow window(L"TraceReaderOrder", L"traced");
    const std::string trace = Traced([&](ViewerProcess &viewer) {
        viewer.ClickStart();
        PostMessageW(viewer.Reader(), WM_APP + 1, window.AsWParam(), 0);
        viewer.WaitForRows(1);
        viewer.ClickStop();
    });
    const std::string handle = Hex8(window.AsWParam());
    const size_t title = trace.find("Call user32.InternalGetWindowText(" + handle);
    const size_t className = trace.find("Call user32.GetClassNameW(" + handle);
    ASSERT_NE(title, std::string::npos);
    ASSERT_NE(className, std::string::npos);
    EXPECT_LT(title, className) << "the title is read before the class name";
}

TEST_F(TraceTest, TheReaderReadsNoClassNameOfAWindowWhoseTitleSaysItIsGone) {
    TestWindow gone(L"TraceReaderGone", L"gone");
    const WPARAM goneHandle = gone.AsWParam();
    gone.Destroy();
    TestWindow after(L"TraceReaderAfter", L"after");
    const std::string trace = Traced([&](ViewerProcess &viewer) {
        viewer.ClickStart();
        PostMessageW(viewer.Reader(), WM_APP + 1, goneHandle, 0);
        PostMessageW(viewer.Reader(), WM_APP + 1, after.AsWParam(), 0);
        viewer.WaitForRows(1);
        viewer.ClickStop();
    });
    const std::string handle = Hex8(goneHandle);
    EXPECT_NE(trace.find("Call user32.InternalGetWindowText(" + handle), std::string::npos);
    EXPECT_EQ(trace.find("Call user32.GetClassNameW(" + handle), std::string::npos)
        << "a second read of a window known gone";
    EXPECT_NE(trace.find("Call user32.GetClassNameW(" + Hex8(after.AsWParam())), std::string::npos);
}

TEST_F(TraceTest, QuitPostedToTheViewerStillStopsTheHook) {
    // Another program, or the system, may end the message loop with a quit of its own.
    DWORD code = STILL_ACTIVE;
    const std::string trace = Traced([&](ViewerProcess &viewer) {
        viewer.ClickStart();
        const DWORD thread = GetWindowThreadProcessId(viewer.Window(), nullptr);
        PostThreadMessageW(thread, WM_QUIT, 0, 0);
        code = viewer.Process().Wait(10000);
    });
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(CountMatches(trace, R"(CALL WENDREL\.StopCBTHook\()"), 1);
    EXPECT_FALSE(NewProcessGetsTheLibrary()) << "no hook outlives the viewer";
}

TEST_F(TraceTest, StopAndReleaseRunOncePerStart) {
    const std::string trace = Traced([](ViewerProcess &viewer) {
        viewer.ClickStop();
        viewer.ClickStart();
        viewer.ClickStart();
        viewer.ClickStop();
        viewer.ClickStop();
        viewer.ClickStart();
        // ...and closing while running is the second stop.
    });
    EXPECT_EQ(CountMatches(trace, R"(CALL WENDREL\.StartCBTHook\()"), 2);
    EXPECT_EQ(CountMatches(trace, R"(CALL WENDREL\.StopCBTHook\()"), 2);
    // The library's module handle, as the trace names it when the library is loaded.
    std::smatch loaded;
    ASSERT_TRUE(
        std::regex_search(trace, loaded, std::regex(R"(hmod=([0-9A-Fa-f]+), name=WENDREL\.DLL)")));
    const size_t firstStart = trace.find("CALL WENDREL.StartCBTHook(");
    ASSERT_NE(firstStart, std::string::npos);
    EXPECT_EQ(CountMatches(trace.substr(firstStart),
                           "Call KERNEL32\\.FreeLibrary\\(" + loaded[1].str() + "\\)"),
              2);
}

TEST_F(TraceTest, ClosingWhileIdleCallsNothingInTheLibrary) {
    const std::string trace = Traced([](ViewerProcess &) {});
    EXPECT_EQ(CountMatches(trace, R"(CALL WENDREL\.(StartCBTHook|StopCBTHook)\()"), 0);
    EXPECT_GT(CountMatches(trace, R"(Call KERNEL32\.LoadLibraryW)"), 0) << "the trace was taken";
}

TEST_F(TraceTest, StartThatReturnsFalseIsStoppedByTheNextStop) {
    // Another viewer's claim on the desktop's hook: the start fails. (The block's own name is no
    // help here: any program that the hooks of the tests before reached may hold the block.)
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, L"HookCBTActivate.Owner");
    ASSERT_NE(squatter, nullptr);
    const std::string trace = Traced([](ViewerProcess &viewer) {
        viewer.ClickStart();
        viewer.ClickStop();
    });
    CloseHandle(squatter);
    EXPECT_EQ(
        CountMatches(trace, R"(RET  WENDREL\.StartCBTHook\([0-9a-f]+\) retval=[0-9a-f]{6}00 )"), 1)
        << "StartCBTHook returned False";
    EXPECT_EQ(CountMatches(trace, R"(CALL WENDREL\.StopCBTHook\()"), 1);
}

TEST_F(TraceTest, ACopyThatCannotBeMadeBeeps) {
    TestWindow window(L"TraceBeep", L"t");
    const std::string trace = Traced([&](ViewerProcess &viewer) {
        viewer.PostNotification(window.AsWParam());
        ASSERT_TRUE(viewer.WaitForRows(1));
        ASSERT_TRUE(WaitUntil([&] { return viewer.SelectedIndex() == 0; }, 10000));
        SetForegroundWindow(viewer.Window());
        ASSERT_TRUE(ChooseFromContextMenu(viewer, 0)) << "a copy made";
        // The clipboard held by another program: the copy is refused.
        ASSERT_TRUE(WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 10000));
        const bool chosen = ChooseFromContextMenu(viewer, 0);
        CloseClipboard();
        EXPECT_TRUE(chosen);
    });
    EXPECT_EQ(CountMatches(trace, R"(Call user32\.MessageBeep\()"), 1)
        << "one beep, for the refusal";
}
