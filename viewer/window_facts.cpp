#include "viewer/window_facts.h"

#include "platform/user.h"

std::uint64_t UtcNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

WindowFacts ReadWindowFactsButOwner(HWND Wnd) {
    WindowFacts facts{};
    facts.ReadTime = UtcNow();
    facts.Window = Wnd;
    return facts;
}

WindowFacts ReadWindowFacts(HWND Wnd) {
    // The time first: a process that owns the window at the later read held its number then.
    WindowFacts facts = ReadWindowFactsButOwner(Wnd);
    facts.ThreadId = platform::WindowThread(Wnd, facts.ProcessId);
    return facts;
}
