// What a hook costs the processes it is loaded into.
#include "benchmarks.h"

#include "hooklib/wendrel.h"
#include "support/helper_output.h"
#include "support/process.h"
#include "support/test_windows.h"

#include <cstdio>

using namespace testing_support;

namespace bench {

namespace {

double ChildrenMicros() {
    const auto micros = FirstLineOf(RunHelper(L"children 2000"), "micros");
    return micros.empty() ? 0 : static_cast<double>(micros.front());
}

// Drops the notifications that our hook posts to the benchmark's window.
void DrainQueue() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

} // namespace

void MeasureHookCost(std::vector<Figure> &figures, int runs) {
    Figure none{"2000 child windows, no hook", "ms", {}, "", true, 0};
    Figure chain{"  with a hook that only chains", "x no hook", {}, "", true, 0};
    Figure ours{"  with WENDREL's hook", "x no hook", {}, "", true, 0};
    std::vector<double> noneMicros, chainMicros, oursMicros;

    HMODULE chainLibrary = LoadLibraryW(SiblingPath(L"chainhook.dll").c_str());
    auto chainProc = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(chainLibrary, "ChainOnlyProc@12")));
    if (chainProc == nullptr)
        chainProc = reinterpret_cast<HOOKPROC>(
            reinterpret_cast<void (*)()>(GetProcAddress(chainLibrary, "ChainOnlyProc")));
    HWND target = CreateMessageWindow();

    for (int run = 0; run < runs; ++run) {
        noneMicros.push_back(ChildrenMicros());

        HHOOK hook = SetWindowsHookExW(WH_CBT, chainProc, chainLibrary, 0);
        chainMicros.push_back(ChildrenMicros());
        UnhookWindowsHookEx(hook);

        StartCBTHook(target);
        oursMicros.push_back(ChildrenMicros());
        StopCBTHook();
        DrainQueue();

        none.runs.push_back(noneMicros.back() / 1000);
        chain.runs.push_back(chainMicros.back() / noneMicros.back());
        ours.runs.push_back(oursMicros.back() / noneMicros.back());
        std::printf("hook cost run %d: none %.0f ms, chaining %.0f ms, ours %.0f ms\n", run + 1,
                    noneMicros.back() / 1000, chainMicros.back() / 1000, oursMicros.back() / 1000);
        std::fflush(stdout);
    }
    DestroyWindow(target);
    figures.push_back(none);
    figures.push_back(chain);
    figures.push_back(ours);
}

} // namespace bench
