#pragma once
// A hook procedure called in its place in this thread's CBT chain, as the system would call it,
// with a hook of the test's own below it that records what the procedure hands on.
#include <windows.h>

namespace testing_support {

// What the hook below returns to whoever chains to it.
inline constexpr LRESULT kNextHookResult = 0x5A5A;

struct ChainRun {
    bool driven = false; // a CBT event reached the driver, so the procedure ran
    LRESULT result = 0;  // what the procedure returned
    int chainedCalls = 0;
    int chainedCode = 0;
    WPARAM chainedWParam = 0;
    LPARAM chainedLParam = 0;
};

// Runs `procedure` with `code`, `wParam` and `lParam` on the next CBT event of this thread.
ChainRun CallThroughChain(HOOKPROC procedure, int code, WPARAM wParam, LPARAM lParam);

} // namespace testing_support
