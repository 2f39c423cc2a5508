// What the viewer calls, and with what, read from Wine's traces of the real program: relay for
// the system's functions, snoop for the hook library's. The test runs with its standard error
// going to a log that the viewer's trace lands in too.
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
    L"user32.ChangeWindowMessageFilter;kernel32.LoadLibraryW;kernel32.FreeLibrary";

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

// The prefix reports an older platform while it lives.
class OlderPlatform {
public:
    explicit OlderPlatform(const wchar_t *version) {
        SetWineValue(L"Software\\Wine", L"Version", version);
    }
    ~OlderPlatform() { SetWineValue(L"Software\\Wine", L"Version", nullptr); }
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
        SetEnvironmentVariableW(L"WINEDEBUG", L"+relay,+snoop");
        ViewerProcess viewer = ViewerProcess::Start();
        SetEnvironmentVariableW(L"WINEDEBUG", L"-all");
        EXPECT_NE(viewer.Window(), nullptr);
        if (viewer.Window() != nullptr) {
            steps(viewer);
            EXPECT_EQ(viewer.Close(), 0u);
        }
        return ReadFrom(LogPath(), start);
    }
};

std::string Hex8(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", value);
    return text;
}

} // namespace

TEST_F(TraceTest, StartAdmitsBothMessageNumbersOnSixOrLater) {
    const std::string trace = Traced([](ViewerProcess &viewer) { viewer.ClickStart(); });
    const unsigned registered = RegisterWindowMessageW(L"Faldivo hook");
    EXPECT_EQ(CountMatches(trace, R"(CALL WENDREL\.StartCBTHook\()"), 1);
    EXPECT_EQ(CountMatches(trace, R"(LoadLibraryW\([0-9a-f]+ L"user32\.dll"\))"), 1);
    EXPECT_EQ(CountMatches(trace, R"(Call user32\.ChangeWindowMessageFilter\(00008001,00000001\))"),
              1);
    EXPECT_EQ(CountMatches(trace, "Call user32\\.ChangeWindowMessageFilter\\(" + Hex8(registered) +
                                      ",00000001\\)"),
              1);
}

TEST_F(TraceTest, OlderPlatformNeverTouchesTheFilter) {
    const OlderPlatform xp(L"winxp");
    const std::string trace = Traced([](ViewerProcess &viewer) { viewer.ClickStart(); });
    EXPECT_EQ(CountMatches(trace, R"(CALL WENDREL\.StartCBTHook\()"), 1);
    EXPECT_EQ(CountMatches(trace, R"(LoadLibraryW\([0-9a-f]+ L"user32\.dll"\))"), 0);
    EXPECT_EQ(CountMatches(trace, R"(Call user32\.ChangeWindowMessageFilter)"), 0);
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
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, L"HookCBTActivate");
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
