#include "viewer/window_facts.h"

#include "platform/user.h"

std::uint64_t UtcNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

WindowFacts ReadWindowFacts(HWND Wnd) {
    WindowFacts facts{};
    // The time first: a process that owns the window at the later read held its number then.
    facts.ReadTime = UtcNow();
    facts.Window = Wnd;
    facts.ThreadId = platform::WindowThread(Wnd, facts.ProcessId);
    return facts;
}
