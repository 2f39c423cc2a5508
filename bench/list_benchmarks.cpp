// How well the viewer keeps up: capture under a burst, list throughput, memory.
#include "benchmarks.h"
#include "clock.h"
#include "floor_viewer.h"
#include "live_windows.h"

#include "support/helper_output.h"
#include "support/list_input.h"
#include "support/process.h"
#include "support/viewer_driver.h"

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <set>
#include <thread>
#include <vector>

using namespace testing_support;

namespace bench {

namespace {

double PeakWorkingSetMB(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(process, &counters, sizeof(counters));
    CloseHandle(process);
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

} // namespace

double IsolatedRowLagMs(const ViewerProcess &viewer, HWND window) {
    // After a quiet spell, as a single window is destroyed on a calm desktop.
    Sleep(60);
    const int index = viewer.RowCount();
    const double posted = Now();
    viewer.PostNotification(reinterpret_cast<WPARAM>(window));
    // The row's own state, asked of the row: asking which row is selected costs Wine's control
    // time in proportion to the rows, and would be counted as lag.
    constexpr UINT kSelectedAndFocused = LVIS_SELECTED | LVIS_FOCUSED;
    while (!(viewer.RowCount() == index + 1 &&
             SendMessageW(viewer.List(), LVM_GETITEMSTATE, index, kSelectedAndFocused) ==
                 kSelectedAndFocused &&
             viewer.RowInView(index)) &&
           Now() - posted < 2)
        Sleep(0);
    return (Now() - posted) * 1000;
}

bool FillList(const ViewerProcess &viewer, const LiveWindows &windows, int rows) {
    for (int i = viewer.RowCount(); i < rows; ++i)
        viewer.PostNotification(reinterpret_cast<WPARAM>(windows.At(static_cast<size_t>(i))));
    return viewer.WaitForRows(rows, 600000);
}

void MeasurePostedBurstWait(std::vector<Figure> &figures, int runs) {
    // Reports posted by hand to the form's own window, two at a time with a millisecond's sleep
    // between (about 1,400 a second under Wine): the form's own queue's path, which a hook's
    // reports do not take. Each row's wait is from its post until the list first counts it.
    constexpr int kReports = 2000;
    Figure wait{"longest wait of a row of 2,000 reports posted to the form",
                "ms",
                {},
                "<= 100",
                false,
                100};
    const LiveWindows windows(kReports);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        std::vector<double> postedAt(kReports, 0);
        std::atomic<int> posted{0};
        std::thread poster([&] {
            for (int i = 0; i < kReports; ++i) {
                postedAt[static_cast<size_t>(i)] = Now();
                viewer.PostNotification(
                    reinterpret_cast<WPARAM>(windows.At(static_cast<size_t>(i))));
                posted.store(i + 1, std::memory_order_release);
                if (i % 2 == 1)
                    Sleep(1);
            }
        });
        const double start = Now();
        double worst = 0;
        int shown = 0;
        while (shown < kReports && Now() - start < 60) {
            const int count = std::min(viewer.RowCount(), posted.load(std::memory_order_acquire));
            const double now = Now();
            for (; shown < count; ++shown)
                worst = std::max(worst, now - postedAt[static_cast<size_t>(shown)]);
            Sleep(1);
        }
        poster.join();
        wait.runs.push_back(worst * 1000);
        std::printf("posted burst run %d: %d of %d rows, posted over %.0f ms, the longest waited "
                    "%.0f ms\n",
                    run + 1, shown, kReports, (postedAt.back() - postedAt.front()) * 1000,
                    worst * 1000);
        std::fflush(stdout);
    }
    figures.push_back(wait);
}

void MeasureThroughput(std::vector<Figure> &figures, int runs) {
    constexpr int kRows = 10000;
    Figure rate{"list throughput, 10,000 rows", "rows/s", {}, ">= 5000", true, 5000};
    Figure ratio{"last tenth / first tenth", "ratio", {}, "<= 1.3", false, 1.3};
    const LiveWindows windows(kRows);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        const double start = Now();
        for (int i = 0; i < kRows; ++i)
            viewer.PostNotification(reinterpret_cast<WPARAM>(windows.At(static_cast<size_t>(i))));
        double firstTenth = 0, ninthTenth = 0, done = 0;
        for (;;) {
            const int count = viewer.RowCount();
            const double now = Now();
            if (firstTenth == 0 && count >= kRows / 10)
                firstTenth = now;
            if (ninthTenth == 0 && count >= kRows - kRows / 10)
                ninthTenth = now;
            if (count >= kRows) {
                done = now;
                break;
            }
            if (now - start > 120)
                break;
            // Each look is a message the viewer must answer: not too often.
            Sleep(5);
        }
        if (done == 0) {
            std::printf("throughput run %d: the rows did not all arrive\n", run + 1);
            continue;
        }
        rate.runs.push_back(kRows / (done - start));
        ratio.runs.push_back((done - ninthTenth) / (firstTenth - start));
        std::printf("throughput run %d: %.0f rows/s, first tenth %.0f ms, last tenth %.0f ms\n",
                    run + 1, kRows / (done - start), (firstTenth - start) * 1000,
                    (done - ninthTenth) * 1000);
        std::fflush(stdout);
    }
    figures.push_back(rate);
    figures.push_back(ratio);
}

namespace {

// Windows of another program, as the viewer's and the floor's reports name: reading them costs
// each the same. Empty when they did not appear.
std::vector<HWND> WindowsOfAnotherProgram(ChildProcess &program, int count) {
    program = ChildProcess::Start(L"test_helper.exe",
                                  L"live " + std::to_wstring(count) + L" 600000", true);
    std::vector<HWND> windows;
    WaitUntil(
        [&] {
            windows.clear();
            const HWND host = FindWindowW(L"VelloranLiveHost", nullptr);
            for (HWND child = host != nullptr ? GetWindow(host, GW_CHILD) : nullptr;
                 child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
                windows.push_back(child);
            return static_cast<int>(windows.size()) == count;
        },
        60000);
    if (static_cast<int>(windows.size()) != count)
        windows.clear();
    return windows;
}

} // namespace

void MeasureRowsBesideTheFloor(std::vector<Figure> &figures, int runs) {
    constexpr int kRows = 10000;
    Figure ours{"rows/s of 10,000 reports posted by hand, all columns", "rows/s", {}, "", true, 0};
    Figure plain{"  with no column added", "rows/s", {}, "", true, 0};
    Figure older{"  all columns, the user reading older rows", "rows/s", {}, "", true, 0};
    Figure floors{"  the floor's, reading title and class", "rows/s", {}, "", true, 0};
    Figure ownerFloors{"  the floor's, reading title, class and owner", "rows/s", {}, "", true, 0};
    Figure ratio{
        "  all columns over the floor's (title, class, owner)", "ratio", {}, ">= 0.90", true, 0.90};
    Figure plainRatio{"  no column added over it", "ratio", {}, "", true, 0};
    Figure oldRatio{"  all columns over the floor's (title, class)", "ratio", {}, "", true, 0};
    Figure marked{"  all columns, every row highlighted", "rows/s", {}, "", true, 0};
    Figure markedRatio{"  every row highlighted over the floor's (title, class, owner)",
                       "ratio",
                       {},
                       ">= 0.90",
                       true,
                       0.90};
    ChildProcess program;
    const std::vector<HWND> windows = WindowsOfAnotherProgram(program, kRows);
    if (windows.empty()) {
        std::printf("rows: the other program's windows did not appear\n");
        return;
    }
    // Until `count()` reaches kRows, looked at every 5 ms; the rate since `start`, 0 if never.
    const auto rate = [](double start, const std::function<int()> &count) {
        while (count() < kRows) {
            if (Now() - start > 120)
                return 0.0;
            Sleep(5);
        }
        return kRows / (Now() - start);
    };
    const auto viewerRate = [&](bool allColumns, bool readingOlder, bool highlighted = false) {
        ViewerProcess viewer = ViewerProcess::Start();
        if (allColumns && !viewer.ShowAllColumns())
            std::printf("rows: the columns could not all be shown\n");
        std::size_t first = 0;
        if (highlighted) {
            // The other program's process highlighted from its first row: each row is drawn so.
            viewer.PostNotification(reinterpret_cast<WPARAM>(windows[first++]));
            viewer.WaitForRows(1);
            if (!ChooseFromContextMenu(viewer, RowMenuIndex(RowChoice::HighlightProcess)))
                std::printf("rows: no highlight\n");
        }
        if (readingOlder) {
            // Rows enough to scroll, then Home: the new rows come below the view.
            for (; first < 100; ++first)
                viewer.PostNotification(reinterpret_cast<WPARAM>(windows[first]));
            viewer.WaitForRows(100);
            PostMessageW(viewer.List(), WM_KEYDOWN, VK_HOME, 0);
            viewer.Responds();
        }
        const double start = Now();
        for (std::size_t i = first; i < windows.size(); ++i)
            viewer.PostNotification(reinterpret_cast<WPARAM>(windows[i]));
        return rate(start, [&] { return viewer.RowCount(); }) * (kRows - first) / kRows;
    };
    for (int run = 0; run < runs; ++run) {
        ours.runs.push_back(viewerRate(true, false));
        plain.runs.push_back(viewerRate(false, false));
        older.runs.push_back(viewerRate(true, true));
        marked.runs.push_back(viewerRate(true, false, true));
        const auto floorRate = [&](FloorViewer::Reads reads) {
            FloorViewer floor(reads);
            const double start = Now();
            for (HWND window : windows)
                PostMessageW(floor.Window(), FloorViewer::ReportMessage(),
                             reinterpret_cast<WPARAM>(window), 0);
            return rate(start, [&] { return static_cast<int>(floor.Count()); });
        };
        floors.runs.push_back(floorRate(FloorViewer::Reads::TitleAndClass));
        ownerFloors.runs.push_back(floorRate(FloorViewer::Reads::TitleClassAndOwner));
        const auto over = [](double rate, double floorRate) {
            return floorRate > 0 ? rate / floorRate : 0;
        };
        ratio.runs.push_back(over(ours.runs.back(), ownerFloors.runs.back()));
        plainRatio.runs.push_back(over(plain.runs.back(), ownerFloors.runs.back()));
        oldRatio.runs.push_back(over(ours.runs.back(), floors.runs.back()));
        markedRatio.runs.push_back(over(marked.runs.back(), ownerFloors.runs.back()));
        std::printf("rows run %d: %.0f rows/s with all columns, %.0f with none added, %.0f "
                    "reading older rows; the floors %.0f (title, class) and %.0f (and owner); "
                    "ratios %.3f and %.3f\n",
                    run + 1, ours.runs.back(), plain.runs.back(), older.runs.back(),
                    floors.runs.back(), ownerFloors.runs.back(), ratio.runs.back(),
                    plainRatio.runs.back());
        std::fflush(stdout);
    }
    program.Kill();
    for (Figure *figure : {&ours, &plain, &older, &floors, &ownerFloors, &ratio, &plainRatio,
                           &oldRatio, &marked, &markedRatio})
        figures.push_back(*figure);
}

void MeasureDisplayLag(std::vector<Figure> &figures, int runs) {
    Figure lag{"lag until a new row is selected, focused, in view", "ms", {}, "<= 50", false, 50};
    const LiveWindows windows(40);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        std::vector<double> lags;
        // More rows than the list shows, so that the later ones must be scrolled to.
        for (int i = 0; i < 30; ++i)
            lags.push_back(IsolatedRowLagMs(viewer, windows.At(static_cast<size_t>(i))));
        const double worst = *std::max_element(lags.begin(), lags.end());
        lag.runs.push_back(worst);
        std::printf("lag run %d: median %.1f ms, at most %.1f ms over 30 rows\n", run + 1,
                    Median(lags), worst);
        std::fflush(stdout);
    }
    figures.push_back(lag);
}

void MeasureMemory(std::vector<Figure> &figures, int runs) {
    constexpr int kRows = 100000;
    Figure peak{"peak working set after 100,000 rows", "MB", {}, "<= 48", false, 48};
    const LiveWindows windows(10000);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        for (int i = 0; i < kRows; ++i)
            viewer.PostNotification(reinterpret_cast<WPARAM>(windows.At(static_cast<size_t>(i))));
        if (!viewer.WaitForRows(kRows, 300000)) {
            std::printf("memory run %d: %d rows arrived\n", run + 1, viewer.RowCount());
            continue;
        }
        peak.runs.push_back(PeakWorkingSetMB(viewer.Process().Id()));
        std::printf("memory run %d: %.1f MB\n", run + 1, peak.runs.back());
        std::fflush(stdout);
    }
    figures.push_back(peak);
}

void MeasureMemoryUnderFilter(std::vector<Figure> &figures, int runs) {
    constexpr int kRows = 100000;
    Figure peak{"peak working set after 100,000 rows, most hidden", "MB", {}, "<= 48", false, 48};
    const LiveWindows windows(10000);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        viewer.PostNotification(reinterpret_cast<WPARAM>(windows.At(0)));
        // "Hide class" on the first row: every row of the benchmark's own is of that class.
        if (!viewer.WaitForRows(1) ||
            !ChooseFromContextMenu(viewer, RowMenuIndex(RowChoice::HideClass))) {
            std::printf("memory under a filter, run %d: no filter\n", run + 1);
            continue;
        }
        for (int i = 1; i < kRows; ++i)
            viewer.PostNotification(reinterpret_cast<WPARAM>(windows.At(static_cast<size_t>(i))));
        long shown = 0, kept = 0;
        WaitUntil([&] { return TitleCounts(viewer, shown, kept) && kept >= kRows; }, 300000);
        if (kept != kRows) {
            std::printf("memory under a filter, run %d: %ld rows kept\n", run + 1, kept);
            continue;
        }
        peak.runs.push_back(PeakWorkingSetMB(viewer.Process().Id()));
        std::printf("memory under a filter, run %d: %.1f MB, %ld of %ld rows shown\n", run + 1,
                    peak.runs.back(), shown, kept);
        std::fflush(stdout);
    }
    figures.push_back(peak);
}

} // namespace bench
