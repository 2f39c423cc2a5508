// A program for the tests to run beside the viewer: it makes and destroys windows, reads the
// shared block, or squats on its name, and prints what it saw, one fact a line.
#include "hooklib/hook_block.h"
#include "hooklib/hook_message.h"
#include "support/handle_count.h"
#include "support/helper_output.h"
#include "support/hook_chain.h"
#include "support/process.h"
#include "support/shipped_library.h"

#include <windows.h>
#include <sddl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

DWORD g_lingerMs = 0;
// Set when each window stays in WM_DESTROY until the test says its row was read.
HANDLE g_lingerUntil = nullptr;

LRESULT CALLBACK LingeringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Staying a moment in WM_DESTROY keeps the class readable while the viewer handles the
    // report, as a window that does some clean-up would.
    if (message == WM_DESTROY && g_lingerMs > 0) {
        if (g_lingerUntil != nullptr)
            WaitForSingleObject(g_lingerUntil, g_lingerMs);
        else
            Sleep(g_lingerMs);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// LINGER_MS, or `until:NAME`: each window lingers until the auto-reset event NAME is set, at most
// 20 seconds, so that a loaded machine loses none of them.
DWORD LingerFrom(const std::wstring &linger) {
    constexpr wchar_t kUntil[] = L"until:";
    if (linger.rfind(kUntil, 0) != 0)
        return static_cast<DWORD>(_wtoi(linger.c_str()));
    g_lingerUntil = OpenEventW(SYNCHRONIZE, FALSE, linger.substr(std::size(kUntil) - 1).c_str());
    return g_lingerUntil != nullptr ? 20000 : 0;
}

bool LibraryLoaded() {
    return GetModuleHandleW(L"WENDREL.DLL") != nullptr;
}

void PrintLoaded() {
    std::printf("loaded %d\n", LibraryLoaded() ? 1 : 0);
}

std::wstring Arg(int argc, wchar_t **argv, int index, const wchar_t *fallback) {
    return index < argc ? argv[index] : fallback;
}

HWND MakeWindow(const std::wstring &className, const std::wstring &title, HWND parent) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = LingeringProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className.c_str();
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className.c_str(), title.c_str(), parent ? WS_CHILD : WS_OVERLAPPED,
                           0, 0, 40, 40, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// destroy COUNT PREFIX [LINGER [STAY_MS]]: child windows PREFIX<i> titled "Title <i>" under one
// host window (LINGER as LingerFrom takes it), destroyed one after the other in order; prints the
// thread and each handle, and ends STAY_MS later.
int DestroyWindows(int count, const std::wstring &prefix, DWORD lingerMs, DWORD stayMs) {
    g_lingerMs = 0;
    std::printf("thread %lu\n", GetCurrentThreadId());
    HWND host = MakeWindow(L"VelloranTestHost", L"host", nullptr);
    std::vector<HWND> windows;
    for (int i = 0; i < count; ++i) {
        windows.push_back(
            MakeWindow(prefix + std::to_wstring(i), L"Title " + std::to_wstring(i), host));
    }
    g_lingerMs = lingerMs;
    for (HWND window : windows) {
        std::printf("window %lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
        DestroyWindow(window);
    }
    PrintLoaded();
    std::fflush(stdout);
    // The host lingers too: gone before the viewer read it, it would be counted in the title.
    DestroyWindow(host);
    g_lingerMs = 0;
    Sleep(stayMs);
    return 0;
}

// create COUNT PREFIX: windows made, shown, moved, focused and activated, never destroyed: the
// process ends without running their destruction.
int CreateWindows(int count, const std::wstring &prefix) {
    for (int i = 0; i < count; ++i) {
        HWND window = MakeWindow(prefix + std::to_wstring(i), L"made", nullptr);
        ShowWindow(window, SW_SHOW);
        SetWindowPos(window, nullptr, 10 * i, 10 * i, 60, 60, SWP_NOZORDER);
        SetActiveWindow(window);
        SetFocus(window);
        ShowWindow(window, SW_MINIMIZE);
        std::printf("window %lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
    }
    PrintLoaded();
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

// block: loads the library by name and prints the block's fields as this process sees them.
int PrintBlock() {
    HMODULE library = LoadLibraryW(L"WENDREL.DLL");
    HANDLE map;
    HookBlock *block;
    if (library == nullptr || OpenHookBlock(HookBlockAccess::ReadOnly, map, block) != 0) {
        std::printf("no block\n");
        return 1;
    }
    std::printf("block %lu %lu %u\n", static_cast<unsigned long>(block->HookHandle),
                static_cast<unsigned long>(block->TargetWnd), block->NotifyMsg);
    CloseHookBlock(map, block);
    return 0;
}

// Takes this thread's queue and counts the registered messages in it.
int CountPosted() {
    MSG message;
    int posted = 0;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        posted += message.message >= 0xC000 ? 1 : 0;
    return posted;
}

// squat: the block's name is taken by an event before the library loads; later it is free and
// a block appears.
int Squat() {
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, kHookBlockName);
    const bool squatted = squatter != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
    std::printf("squatted %d\n", squatted ? 1 : 0);
    // With the block there after all, a start here would install a hook that outlives this
    // process under Wine.
    if (!squatted)
        return 1;
    const testing_support::ShippedLibrary library;
    HANDLE map = reinterpret_cast<HANDLE>(1);
    HookBlock *view = reinterpret_cast<HookBlock *>(1);
    const int status = OpenHookBlock(HookBlockAccess::ReadWrite, map, view);
    std::printf("open %d %d %d\n", status, map == nullptr, view == nullptr);
    HWND target =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    std::printf("start %d\n", library.StartCBTHook(target) ? 1 : 0);
    std::fflush(stdout);

    // The procedure, with no block to read, still hands each event to the next hook: one line
    // a code (a negative one, a creation, a destruction).
    for (int code : {-1, HCBT_CREATEWND, HCBT_DESTROYWND}) {
        const testing_support::ChainRun run =
            testing_support::CallThroughChain(library.HookProcedure(), code, 1, 2);
        std::printf("chained %d result %ld posted %d\n", run.chainedCalls,
                    static_cast<long>(run.result), CountPosted());
    }
    // Had a hook been installed, a new process would get the library.
    const auto loaded =
        testing_support::FirstLineOf(testing_support::RunHelper(L"probe"), "loaded");
    std::printf("hooks %lu\n", loaded.empty() ? 99ul : loaded.front());

    // The name is free again and a block appears, as a later start makes it: the next event finds
    // it and reports.
    CloseHandle(squatter);
    HANDLE block = CreateHookBlock();
    auto *values = static_cast<HookBlock *>(MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, 0));
    if (values != nullptr) {
        values->TargetWnd = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(target));
        values->NotifyMsg = static_cast<std::uint16_t>(RegisterWindowMessageW(kHookMsgName));
    }
    const testing_support::ChainRun run =
        testing_support::CallThroughChain(library.HookProcedure(), HCBT_DESTROYWND, 1, 2);
    std::printf("appeared chained %d posted %d\n", run.chainedCalls, CountPosted());
    std::fflush(stdout);
    return 0;
}

// probe: one window made and destroyed; prints whether the system loaded the library here.
int Probe() {
    HWND window = MakeWindow(L"VelloranProbe", L"probe", nullptr);
    DestroyWindow(window);
    PrintLoaded();
    return 0;
}

// burst COUNT PREFIX: top-level windows PREFIX<i> titled "Title <i>", each made and destroyed
// at once, in a tight loop. timedburst also prints when each window's destruction began, on the
// performance counter that every process shares: "destroyed I SECONDS MICROSECONDS".
int Burst(int count, const std::wstring &prefix, bool timed) {
    const DWORD start = GetTickCount();
    std::vector<LONGLONG> destroyedAt(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        HWND window =
            MakeWindow(prefix + std::to_wstring(i), L"Title " + std::to_wstring(i), nullptr);
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        destroyedAt[static_cast<std::size_t>(i)] = now.QuadPart;
        DestroyWindow(window);
    }
    std::printf("millis %lu\n", static_cast<unsigned long>(GetTickCount() - start));
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; timed && i < count; ++i) {
        const LONGLONG at = destroyedAt[static_cast<std::size_t>(i)];
        std::printf(
            "destroyed %d %lu %lu\n", i, static_cast<unsigned long>(at / frequency.QuadPart),
            static_cast<unsigned long>(at % frequency.QuadPart * 1000000 / frequency.QuadPart));
    }
    PrintLoaded();
    return 0;
}

// childburst COUNT PREFIX: child windows PREFIX<i> titled "Title <i>" of one host, all made
// first and then destroyed in a tight loop; prints how long that took.
int ChildBurst(int count, const std::wstring &prefix) {
    HWND host = MakeWindow(L"VelloranTestHost", L"host", nullptr);
    std::vector<HWND> windows;
    for (int i = 0; i < count; ++i)
        windows.push_back(
            MakeWindow(prefix + std::to_wstring(i), L"Title " + std::to_wstring(i), host));
    const DWORD start = GetTickCount();
    for (HWND window : windows)
        DestroyWindow(window);
    std::printf("millis %lu\n", static_cast<unsigned long>(GetTickCount() - start));
    DestroyWindow(host);
    PrintLoaded();
    return 0;
}

// steady COUNT INTERVAL_MS PREFIX: top-level windows PREFIX<i> titled "Title <i>", one made and
// destroyed at once every INTERVAL_MS, on a schedule that does not drift.
int Steady(int count, const std::wstring &prefix, int intervalMs) {
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < count; ++i) {
        const LONGLONG due = start.QuadPart + frequency.QuadPart * intervalMs * i / 1000;
        for (QueryPerformanceCounter(&now); now.QuadPart < due; QueryPerformanceCounter(&now))
            Sleep(static_cast<DWORD>((due - now.QuadPart) * 1000 / frequency.QuadPart > 1 ? 1 : 0));
        HWND window =
            MakeWindow(prefix + std::to_wstring(i), L"Title " + std::to_wstring(i), nullptr);
        DestroyWindow(window);
    }
    PrintLoaded();
    return 0;
}

// Makes and destroys `count` child windows of `host`: two CBT events each.
void MakeAndDestroyChildren(HWND host, int count) {
    for (int i = 0; i < count; ++i) {
        HWND child = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD, 0, 0, 1, 1, host, nullptr,
                                     nullptr, nullptr);
        DestroyWindow(child);
    }
}

// children COUNT: child windows made and destroyed under one host; prints the time it took.
int Children(int count) {
    HWND host = MakeWindow(L"VelloranChildrenHost", L"host", nullptr);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    MakeAndDestroyChildren(host, count);
    QueryPerformanceCounter(&end);
    std::printf("micros %lu\n", static_cast<unsigned long>((end.QuadPart - start.QuadPart) *
                                                           1000000 / frequency.QuadPart));
    PrintLoaded();
    DestroyWindow(host);
    return 0;
}

void PrintResources(const char *label) {
    std::printf("%s handles %lu private %lu views %lu\n", label, testing_support::OpenHandleCount(),
                testing_support::PrivateCommittedBytes(), testing_support::MappedViewCount());
}

// events ROUNDS: raises two CBT events a round (a child window made and destroyed), and prints
// the handle count and private bytes at the start, after a tenth of the rounds and at the end.
int RaiseEvents(int rounds) {
    HWND host = MakeWindow(L"VelloranEventsHost", L"host", nullptr);
    PrintResources("before");
    MakeAndDestroyChildren(host, rounds / 10);
    PrintResources("warm");
    MakeAndDestroyChildren(host, rounds - rounds / 10);
    PrintResources("after");
    PrintLoaded();
    DestroyWindow(host);
    return 0;
}

// unload [readers]: loads the shipped library, has its procedure handle one event and then many
// more, starts and stops its hook three times, and frees it again; prints the handles and mapped
// views this process holds before the load, once loaded, after one event, after all of them and
// after the free, and how many starts succeeded. With "readers" this process first makes the
// block with rights that admit only readers, so that the library reads it through its fallback.
int LoadAndUnload(bool readersOnly) {
    // The first lookup of a named object opens the directory of named objects for good, and the
    // first window brings the window station's handles and views.
    OpenFileMappingW(FILE_MAP_READ, FALSE, L"VelloranTest.NoSuchBlock");
    DestroyWindow(MakeWindow(L"VelloranWarmUp", L"", nullptr));
    HWND target = MakeWindow(L"VelloranUnloadTarget", L"", nullptr);
    HANDLE readersBlock = nullptr;
    if (readersOnly) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x000F0005;;;WD)",
                                                             SDDL_REVISION_1, &descriptor, nullptr);
        SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
        readersBlock = CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, 12,
                                          kHookBlockName);
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        LocalFree(descriptor);
        std::printf("readers %d\n", readersBlock != nullptr && !existed ? 1 : 0);
    }
    unsigned long handles[5], views[5];
    const auto count = [&](int at) {
        handles[at] = testing_support::OpenHandleCount();
        views[at] = testing_support::MappedViewCount();
    };
    count(0);
    bool unloaded = false;
    int started = 0;
    {
        const testing_support::ShippedLibrary library;
        count(1);
        testing_support::CallThroughChain(library.HookProcedure(), HCBT_DESTROYWND, 1, 0);
        count(2);
        for (int i = 0; i < 200; ++i)
            testing_support::CallThroughChain(library.HookProcedure(), HCBT_DESTROYWND, 1, 0);
        for (int i = 0; i < 3; ++i) {
            started += library.StartCBTHook(target) ? 1 : 0;
            library.StopCBTHook();
        }
        count(3);
        unloaded = library.Module() != nullptr;
    }
    count(4);
    std::printf("handles %lu %lu %lu %lu %lu\n", handles[0], handles[1], handles[2], handles[3],
                handles[4]);
    std::printf("views %lu %lu %lu %lu %lu\n", views[0], views[1], views[2], views[3], views[4]);
    std::printf("started %d\n", started);
    std::printf("unloaded %d\n", unloaded && !LibraryLoaded() ? 1 : 0);
    if (readersBlock != nullptr)
        CloseHandle(readersBlock);
    DestroyWindow(target);
    return 0;
}

// Waits for the named event that the test sets; false after 10 s.
bool WaitForTest(HANDLE event) {
    return WaitForSingleObject(event, 10000) == WAIT_OBJECT_0;
}

// rounds COUNT: stays alive for COUNT rounds; in each, once the test sets VelloranTest.Go, one
// child window is made and destroyed, and VelloranTest.Done is set. The test changes the hook and
// the block between rounds, and sets VelloranTest.Go once more to let the helper end.
int Rounds(int count) {
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, L"VelloranTest.Go");
    HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"VelloranTest.Done");
    if (go == nullptr || done == nullptr)
        return 1;
    HWND host = MakeWindow(L"VelloranRoundsHost", L"host", nullptr);
    for (int round = 0; round < count && WaitForTest(go); ++round) {
        // Wine's threads learn of hooks installed or removed meanwhile only when they take a
        // message from the server, as a program at work does all the time.
        PostMessageW(host, WM_NULL, 0, 0);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        MakeAndDestroyChildren(host, 1);
        SetEvent(done);
    }
    // The test's last word: what this process destroys from here on is no longer in a round.
    WaitForTest(go);
    PrintLoaded();
    DestroyWindow(host);
    return 0;
}

// Handles this thread's messages for `ms` milliseconds.
void HandleMessagesFor(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(5);
    }
}

// live COUNT MS: child windows of class VelloranLiveRow titled "Row <i>" under one host of class
// VelloranLiveHost, alive for MS milliseconds while messages are handled: windows of another
// program for reports posted by hand.
int Live(int count, DWORD ms) {
    HWND host = MakeWindow(L"VelloranLiveHost", L"host", nullptr);
    for (int i = 0; i < count; ++i)
        MakeWindow(L"VelloranLiveRow", L"Row " + std::to_wstring(i), host);
    HandleMessagesFor(ms);
    DestroyWindow(host);
    return 0;
}

// hold CLASS MS: one top-level window of CLASS, alive for MS milliseconds while messages are
// handled.
int Hold(const std::wstring &className, DWORD ms) {
    HWND window = MakeWindow(className, L"held", nullptr);
    HandleMessagesFor(ms);
    DestroyWindow(window);
    return 0;
}

// nohooks: on a desktop of its own that grants everything but hook control, the library's start
// cannot install its hook; prints what StartCBTHook returned and whether the claim is still held.
int StartWithoutHookControl() {
    constexpr ACCESS_MASK kAllButHooks =
        (DESKTOP_CREATEMENU | DESKTOP_CREATEWINDOW | DESKTOP_ENUMERATE | DESKTOP_JOURNALPLAYBACK |
         DESKTOP_JOURNALRECORD | DESKTOP_READOBJECTS | DESKTOP_SWITCHDESKTOP |
         DESKTOP_WRITEOBJECTS | STANDARD_RIGHTS_REQUIRED) &
        ~static_cast<ACCESS_MASK>(DESKTOP_HOOKCONTROL);
    HDESK desktop = CreateDesktopW(L"VelloranNoHooks", nullptr, nullptr, 0, kAllButHooks, nullptr);
    const bool moved = desktop != nullptr && SetThreadDesktop(desktop);
    std::printf("desktop %d\n", moved ? 1 : 0);
    const testing_support::ShippedLibrary library;
    // No window is made on that desktop: the system would start a desktop process for it.
    HWND target = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7FFFFFF0));
    std::printf("start %d\n", library.StartCBTHook(target) ? 1 : 0);
    // The desktop's claim went with the failed install, before any stop.
    HANDLE claim = OpenEventW(SYNCHRONIZE, FALSE, L"HookCBTActivate.Owner");
    std::printf("claim %d\n", claim != nullptr ? 1 : 0);
    if (claim != nullptr)
        CloseHandle(claim);
    HANDLE map;
    HookBlock *block;
    if (OpenHookBlock(HookBlockAccess::ReadOnly, map, block) == kHookBlockOpened) {
        std::printf("hook %lu\n", static_cast<unsigned long>(block->HookHandle));
        CloseHookBlock(map, block);
    }
    library.StopCBTHook();
    return 0;
}

// survive: three top-level windows of its own; one more window destroyed here, and messages
// handled for a while; prints how many of the three are still there.
int Survive() {
    HWND windows[3];
    for (HWND &window : windows)
        window = MakeWindow(L"VelloranSurvivor", L"survivor", nullptr);
    DestroyWindow(MakeWindow(L"VelloranDoomed", L"doomed", nullptr));
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 300) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(5);
    }
    int alive = 0;
    for (HWND window : windows)
        alive += IsWindow(window) ? 1 : 0;
    std::printf("alive %d\n", alive);
    PrintLoaded();
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const std::wstring mode = Arg(argc, argv, 1, L"");
    if (mode == L"destroy")
        return DestroyWindows(_wtoi(Arg(argc, argv, 2, L"1").c_str()),
                              Arg(argc, argv, 3, L"VelloranTest"),
                              LingerFrom(Arg(argc, argv, 4, L"0")),
                              static_cast<DWORD>(_wtoi(Arg(argc, argv, 5, L"0").c_str())));
    if (mode == L"create")
        return CreateWindows(_wtoi(Arg(argc, argv, 2, L"1").c_str()),
                             Arg(argc, argv, 3, L"VelloranMade"));
    if (mode == L"block")
        return PrintBlock();
    if (mode == L"squat")
        return Squat();
    if (mode == L"probe")
        return Probe();
    if (mode == L"burst" || mode == L"timedburst")
        return Burst(_wtoi(Arg(argc, argv, 2, L"1000").c_str()), Arg(argc, argv, 3, L"Burst"),
                     mode == L"timedburst");
    if (mode == L"childburst")
        return ChildBurst(_wtoi(Arg(argc, argv, 2, L"1000").c_str()), Arg(argc, argv, 3, L"Child"));
    if (mode == L"steady")
        return Steady(_wtoi(Arg(argc, argv, 2, L"200").c_str()), Arg(argc, argv, 4, L"Steady"),
                      _wtoi(Arg(argc, argv, 3, L"20").c_str()));
    if (mode == L"children")
        return Children(_wtoi(Arg(argc, argv, 2, L"2000").c_str()));
    if (mode == L"unload")
        return LoadAndUnload(Arg(argc, argv, 2, L"") == L"readers");
    if (mode == L"nohooks")
        return StartWithoutHookControl();
    if (mode == L"survive")
        return Survive();
    if (mode == L"rounds")
        return Rounds(_wtoi(Arg(argc, argv, 2, L"1").c_str()));
    if (mode == L"hold")
        return Hold(Arg(argc, argv, 2, L"VelloranHeld"),
                    static_cast<DWORD>(_wtoi(Arg(argc, argv, 3, L"10000").c_str())));
    if (mode == L"live")
        return Live(_wtoi(Arg(argc, argv, 2, L"1").c_str()),
                    static_cast<DWORD>(_wtoi(Arg(argc, argv, 3, L"10000").c_str())));
    if (mode == L"events")
        return RaiseEvents(_wtoi(Arg(argc, argv, 2, L"1000").c_str()));
    std::fprintf(stderr, "usage: test_helper "
                         "destroy|create|burst|timedburst|childburst|steady|children|block|squat|"
                         "probe|events|unload|"
                         "nohooks|survive|rounds|hold|live "
                         "...\n");
    return 2;
}
