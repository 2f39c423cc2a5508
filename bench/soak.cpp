// Soak tests: long runs and hostile input, with the figures they end on.
#include "benchmarks.h"
#include "clock.h"
#include "live_windows.h"

#include "support/helper_output.h"
#include "support/process.h"
#include "support/viewer_driver.h"

#include <atomic>
#include <cstdio>
#include <random>
#include <set>
#include <thread>

using namespace testing_support;

namespace bench {

bool SoakHookedProcess() {
    ViewerProcess viewer = StartViewer();
    viewer.ClickStart();
    const std::string output = RunHelper(L"events 50000", nullptr, 600000);
    viewer.ClickStop();
    const auto warm = FirstLineOf(output, "warm");
    const auto after = FirstLineOf(output, "after");
    const auto loaded = FirstLineOf(output, "loaded");
    if (warm.size() != 3 || after.size() != 3 || loaded != std::vector<unsigned long>{1}) {
        std::printf("hooked process: the helper did not report (%s)\n", output.c_str());
        return false;
    }
    const auto before = FirstLineOf(output, "before");
    std::printf("hooked process, 100,000 CBT events: handles %lu -> %lu -> %lu, private bytes "
                "%lu -> %lu -> %lu, mapped views %lu -> %lu -> %lu (start, after 10%%, end)\n",
                before[0], warm[0], after[0], before[1], warm[1], after[1], before[2], warm[2],
                after[2]);
    // Flat: no handle or view left open, and no growth beyond the allocator's own slack.
    const bool flat = after[0] == warm[0] && after[1] <= warm[1] + 64 * 1024 && after[2] == warm[2];
    std::printf("  %s\n", flat ? "flat" : "NOT FLAT");
    return flat;
}

bool SoakViewerKilled() {
    {
        ViewerProcess viewer = StartViewer();
        viewer.ClickStart();
        viewer.Process().Kill();
    }
    DWORD code = 1;
    const double start = Now();
    const std::string output = RunHelper(L"destroy 50 AfterKill 0", &code, 60000);
    const double took = Now() - start;
    const bool helperOk = code == 0 && FirstNumbers(output, "window").size() == 50;
    std::printf("viewer killed while running: a helper destroying 50 windows ended with code %lu "
                "in %.0f ms\n",
                static_cast<unsigned long>(code), took * 1000);

    ViewerProcess again = StartViewer();
    again.ClickStart();
    RunHelper(L"destroy 3 NewViewer 30");
    std::set<std::wstring> reported;
    int rows = 0;
    WaitUntil(
        [&] {
            reported.clear();
            rows = 0;
            for (const ListRow &row : again.Rows()) {
                if (row.className.rfind(L"NewViewer", 0) == 0) {
                    reported.insert(row.className);
                    ++rows;
                }
            }
            return reported.size() == 3;
        },
        5000);
    Sleep(300);
    const bool works = reported.size() == 3;
    std::printf("  a new viewer %s: %zu of 3 windows reported, in %d rows\n",
                works ? "starts and reports" : "does NOT report", reported.size(), rows);
    if (rows > 3) {
        // Windows removes a thread's hooks when it ends; Wine 8 keeps the killed viewer's hook
        // in the chain, where it reads the new block and posts a second time.
        std::printf("  (each window twice: the killed viewer's hook is still installed)\n");
    }
    return helperOk && works;
}

bool SoakFlood() {
    constexpr int kRows = 100000;
    const LiveWindows windows(10000);
    ViewerProcess viewer = StartViewer();
    std::atomic<bool> done{false};
    double worst = 0;
    int samples = 0;
    HWND window = viewer.Window();
    std::thread sampler([&] {
        while (!done) {
            const double sent = Now();
            DWORD_PTR result;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            worst = std::max(worst, Now() - sent);
            ++samples;
            Sleep(50);
        }
    });
    const double start = Now();
    for (int i = 0; i < kRows; ++i)
        viewer.PostNotification(reinterpret_cast<WPARAM>(windows.At(static_cast<size_t>(i))));
    const bool all = viewer.WaitForRows(kRows, 600000);
    const double took = Now() - start;
    done = true;
    sampler.join();
    const int rows = viewer.RowCount();
    std::printf("flood of 100,000 notifications: %d rows in %.1f s; slowest answer to a sent "
                "message %.0f ms over %d samples\n",
                rows, took, worst * 1000, samples);
    const bool ok = all && rows == kRows && worst < 1.0;
    std::printf("  %s\n", ok ? "answered within 1 s throughout, every row there" : "FAILED");
    return ok;
}

bool SoakRandomHandles() {
    const LiveWindows windows(500);
    ViewerProcess viewer = StartViewer();
    std::mt19937 random(20261222);
    int expected = 0;
    for (int i = 0; i < 1000; ++i) {
        WPARAM value = random() % 2 ? reinterpret_cast<WPARAM>(windows.At(random() % 500))
                                    : static_cast<WPARAM>(random());
        // A live window of ours, or a number that names a window by chance: either has a class.
        expected += IsWindow(reinterpret_cast<HWND>(value)) ? 1 : 0;
        viewer.PostNotification(value);
    }
    const bool settled = viewer.WaitForRows(expected, 30000);
    Sleep(300);
    const int rows = viewer.RowCount();
    const bool alive = viewer.Process().Running();
    std::printf("1000 notifications with random WParam: %d rows for %d values that name windows; "
                "viewer %s\n",
                rows, expected, alive ? "still running" : "GONE");
    return settled && rows == expected && alive;
}

} // namespace bench
