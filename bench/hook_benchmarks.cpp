// What a hook costs the processes it is loaded into.
#include "benchmarks.h"
#include "floor_viewer.h"

#include "hooklib/wendrel.h"
#include "support/helper_output.h"
#include "support/process.h"
#include "support/test_windows.h"

#include <cstdio>
#include <string>

using namespace testing_support;

namespace bench {

namespace {

double ChildrenMicros() {
    const auto micros = FirstLineOf(RunHelper(L"children 2000"), "micros");
    return micros.empty() ? 0 : static_cast<double>(micros.front());
}

// Drops the notifications that the hooks post to the benchmark's window.
void DrainQueue() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

double WithFloorHook(HOOKPROC procedure, HMODULE library) {
    HHOOK hook = SetWindowsHookExW(WH_CBT, procedure, library, 0);
    const double micros = ChildrenMicros();
    UnhookWindowsHookEx(hook);
    return micros;
}

} // namespace

void MeasureHookCost(std::vector<Figure> &figures, int runs) {
    Figure none{"2000 child windows, no hook", "ms", {}, "", true, 0};
    Figure chain{"  with a hook that only chains", "x no hook", {}, "", true, 0};
    Figure post{"  with a hook that chains and posts", "x no hook", {}, "", true, 0};
    Figure ours{"  with WENDREL's hook", "x no hook", {}, "", true, 0};
    Figure oursOverChain{"  WENDREL's hook over the chaining one", "ratio", {}, "", true, 0};
    Figure oursOverPost{
        "  WENDREL's hook over the posting one", "ratio", {}, "<= 1.15", false, 1.15};
    std::vector<double> noneMicros, chainMicros, postMicros, oursMicros;

    HMODULE floorLibrary = LoadLibraryW(SiblingPath(L"chainhook.dll").c_str());
    const auto chainProc = FloorProcedure<HOOKPROC>(floorLibrary, "ChainOnlyProc");
    const auto postProc = FloorProcedure<HOOKPROC>(floorLibrary, "ChainAndPostProc");
    const auto setTarget = FloorProcedure<void (*)(HWND)>(floorLibrary, "SetPostTarget");
    HWND target = CreateMessageWindow();
    if (setTarget != nullptr)
        setTarget(target);

    // Interleaved, so that a slower spell of the machine weighs on every kind alike.
    for (int run = 0; run < runs; ++run) {
        noneMicros.push_back(ChildrenMicros());
        chainMicros.push_back(WithFloorHook(chainProc, floorLibrary));
        postMicros.push_back(WithFloorHook(postProc, floorLibrary));
        DrainQueue();

        StartCBTHook(target);
        oursMicros.push_back(ChildrenMicros());
        StopCBTHook();
        DrainQueue();

        none.runs.push_back(noneMicros.back() / 1000);
        chain.runs.push_back(chainMicros.back() / noneMicros.back());
        post.runs.push_back(postMicros.back() / noneMicros.back());
        ours.runs.push_back(oursMicros.back() / noneMicros.back());
        oursOverChain.runs.push_back(oursMicros.back() / chainMicros.back());
        oursOverPost.runs.push_back(oursMicros.back() / postMicros.back());
        std::printf("hook cost run %d: none %.0f ms, chaining %.0f ms, posting %.0f ms, ours %.0f "
                    "ms\n",
                    run + 1, noneMicros.back() / 1000, chainMicros.back() / 1000,
                    postMicros.back() / 1000, oursMicros.back() / 1000);
        std::fflush(stdout);
    }
    DestroyWindow(target);
    for (Figure *figure : {&none, &chain, &post, &ours, &oursOverChain, &oursOverPost})
        figures.push_back(*figure);
}

} // namespace bench
