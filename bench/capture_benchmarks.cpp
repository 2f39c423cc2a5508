// How many of the windows destroyed elsewhere become rows: the viewer beside the floor, a window
// that only reads, each fed through the shipped library, taking turns in one run.
#include "benchmarks.h"
#include "clock.h"
#include "floor_viewer.h"

#include "support/helper_output.h"
#include "support/list_input.h"
#include "support/process.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <set>
#include <vector>

using namespace testing_support;

namespace bench {

namespace {

// Rows of windows `prefix`<i> with their own title "Title <i>", each counted once.
template <class Rows> int RightRows(const Rows &rows, const std::wstring &prefix) {
    std::set<std::wstring> seen;
    int right = 0;
    for (const auto &[className, title] : rows) {
        if (className.rfind(prefix, 0) != 0 || !seen.insert(className).second)
            continue;
        right += title == L"Title " + className.substr(prefix.size()) ? 1 : 0;
    }
    return right;
}

// The rows from `first` on: reading a long list's every row from outside takes minutes.
std::vector<std::pair<std::wstring, std::wstring>> ListedRows(const ViewerProcess &viewer,
                                                              int first) {
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    const int count = viewer.RowCount();
    for (int row = first; row < count; ++row)
        rows.emplace_back(viewer.CellText(row, 0), viewer.CellText(row, 1));
    return rows;
}

// Waits until the row count has not changed for a second.
void Settle(const ViewerProcess &viewer) {
    int last = -1;
    for (DWORD since = GetTickCount();; Sleep(20)) {
        const int count = viewer.RowCount();
        if (count != last) {
            last = count;
            since = GetTickCount();
        } else if (GetTickCount() - since >= 1000) {
            return;
        }
    }
}

// Runs the helper with `workload` (which names windows `prefix`<i>) against the viewer, started
// for it and stopped after; the windows that became rows.
int ViewerCatches(ViewerProcess &viewer, const std::wstring &workload, const std::wstring &prefix) {
    const int first = viewer.RowCount();
    viewer.ClickStart();
    RunHelper(workload + L" " + prefix, nullptr, 600000);
    Settle(viewer);
    viewer.ClickStop();
    return RightRows(ListedRows(viewer, first), prefix);
}

int FloorCatches(const std::wstring &workload, const std::wstring &prefix) {
    FloorViewer floor;
    if (!floor.Start())
        std::printf("the floor's hook did not start\n");
    RunHelper(workload + L" " + prefix, nullptr, 600000);
    Sleep(1000);
    floor.Stop();
    return RightRows(floor.Rows(), prefix);
}

std::wstring Prefix(const wchar_t *kind, int run, int detail) {
    return std::wstring(kind) + std::to_wstring(run) + L"_" + std::to_wstring(detail) + L"_";
}

} // namespace

std::vector<ChildProcess> StartFlood(const std::wstring &kind, int run) {
    std::vector<ChildProcess> programs;
    for (int program = 0; program < kFloodPrograms; ++program) {
        programs.push_back(ChildProcess::Start(L"test_helper.exe",
                                               L"burst " + std::to_wstring(kFloodWindows) + L" " +
                                                   FloodPrefix(kind, run, program),
                                               true));
    }
    return programs;
}

std::wstring FloodPrefix(const std::wstring &kind, int run, int program) {
    return kind + std::to_wstring(run) + L"_" + std::to_wstring(program) + L"_";
}

namespace {

// Every program's flood at once: each makes and destroys its windows in a tight loop.
void RunFlood(const std::wstring &kind, int run) {
    for (ChildProcess &program : StartFlood(kind, run))
        program.Wait(600000);
}

template <class Rows> int FloodRows(const Rows &rows, const std::wstring &kind, int run) {
    int right = 0;
    for (int program = 0; program < kFloodPrograms; ++program)
        right += RightRows(rows, FloodPrefix(kind, run, program));
    return right;
}

} // namespace

void MeasureCapture(std::vector<Figure> &figures, int runs) {
    Figure share{"capture of a 1000-window burst", "%", {}, "", true, 0};
    Figure floorShare{"  the floor's", "%", {}, "", true, 0};
    Figure ratio{"  the viewer's over the floor's", "ratio", {}, ">= 0.97", true, 0.97};
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        const int ours = ViewerCatches(viewer, L"burst 1000", Prefix(L"Burst", run, 0));
        const int floor = FloorCatches(L"burst 1000", Prefix(L"FloorBurst", run, 0));
        share.runs.push_back(ours / 10.0);
        floorShare.runs.push_back(floor / 10.0);
        ratio.runs.push_back(floor > 0 ? static_cast<double>(ours) / floor : 0);
        std::printf("capture run %d: %d of 1000 windows became rows, the floor %d\n", run + 1, ours,
                    floor);
        std::fflush(stdout);
    }
    for (Figure *figure : {&share, &floorShare, &ratio})
        figures.push_back(*figure);
}

void MeasureFlood(std::vector<Figure> &figures, int runs) {
    constexpr double kWindows = kFloodPrograms * kFloodWindows;
    Figure share{
        "capture of 12 programs' 2,000-window floods at once, all columns", "%", {}, "", true, 0};
    Figure floorShare{"  the floor's, reading title, class and owner", "%", {}, "", true, 0};
    Figure ratio{"  the viewer's over the floor's", "ratio", {}, ">= 0.98", true, 0.98};
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = ViewerProcess::Start();
        if (!viewer.ShowAllColumns())
            std::printf("flood run %d: the columns could not all be shown\n", run + 1);
        const int first = viewer.RowCount();
        viewer.ClickStart();
        RunFlood(L"Flood", run);
        Settle(viewer);
        viewer.ClickStop();
        const int ours = FloodRows(ListedRows(viewer, first), L"Flood", run);

        FloorViewer floor(FloorViewer::Reads::TitleClassAndOwner);
        if (!floor.Start())
            std::printf("the floor's hook did not start\n");
        RunFlood(L"FloorFlood", run);
        Sleep(1000);
        floor.Stop();
        const int floors = FloodRows(floor.Rows(), L"FloorFlood", run);

        share.runs.push_back(100.0 * ours / kWindows);
        floorShare.runs.push_back(100.0 * floors / kWindows);
        ratio.runs.push_back(floors > 0 ? static_cast<double>(ours) / floors : 0);
        std::printf("flood run %d: %d of %.0f windows became rows, the floor %d, ratio %.3f\n",
                    run + 1, ours, kWindows, floors, ratio.runs.back());
        std::fflush(stdout);
    }
    for (Figure *figure : {&share, &floorShare, &ratio})
        figures.push_back(*figure);
}

namespace {

// When the viewer's list counted each of its rows, by looking every millisecond while `running`
// holds, until the count has not changed for a second after its first change.
struct CountLog {
    std::vector<double> countedAt; // by row, from the first row on
    std::vector<double> updates;   // when the count changed
};

CountLog WatchCount(const ViewerProcess &viewer, int first, double timeoutSeconds) {
    CountLog log;
    int count = first;
    const double start = Now();
    double lastChange = 0;
    while (Now() - start < timeoutSeconds && (lastChange == 0 || Now() - lastChange < 1)) {
        const int now = viewer.RowCount();
        if (now != count) {
            lastChange = Now();
            log.updates.push_back(lastChange);
            for (; count < now; ++count)
                log.countedAt.push_back(lastChange);
        }
        Sleep(1);
    }
    return log;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

} // namespace

void MeasureBurstWait(std::vector<Figure> &figures, int runs) {
    // Another program destroys 1,000 windows in a tight loop while the hook runs: the path a
    // user's burst takes, through the hook and the reader. Each wait is from the window's
    // destruction, timed in that program, until the list counts its row.
    constexpr int kWindows = 1000;
    Figure longest{"wait of a row of a 1000-window burst, longest", "ms", {}, "<= 100", false, 100};
    Figure p99{"  99th percentile", "ms", {}, "", false, 0};
    Figure median{"  median", "ms", {}, "", false, 0};
    Figure share{"  capture", "%", {}, "", true, 0};
    Figure floorShare{"  the floor's", "%", {}, "", true, 0};
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        const std::wstring prefix = Prefix(L"TimedBurst", run, 0);
        const int first = viewer.RowCount();
        viewer.ClickStart();
        ChildProcess helper = ChildProcess::Start(
            L"test_helper.exe", L"timedburst " + std::to_wstring(kWindows) + L" " + prefix, true);
        const CountLog log = WatchCount(viewer, first, 60);
        const std::string output = helper.ReadAllOutput(60000);
        viewer.ClickStop();
        std::vector<double> destroyedAt(kWindows, -1);
        for (const std::vector<unsigned long> &line : LinesOf(output, "destroyed")) {
            if (line.size() == 3 && line[0] < static_cast<unsigned long>(kWindows))
                destroyedAt[line[0]] = static_cast<double>(line[1]) + line[2] / 1e6;
        }
        const auto rows = ListedRows(viewer, first);
        std::vector<double> waits;
        for (std::size_t row = 0; row < rows.size() && row < log.countedAt.size(); ++row) {
            const std::wstring &className = rows[row].first;
            if (className.rfind(prefix, 0) != 0)
                continue;
            const int i = _wtoi(className.c_str() + prefix.size());
            if (i >= 0 && i < kWindows && destroyedAt[static_cast<std::size_t>(i)] >= 0)
                waits.push_back((log.countedAt[row] - destroyedAt[static_cast<std::size_t>(i)]) *
                                1000);
        }
        const int ours = RightRows(rows, prefix);
        const int floor = FloorCatches(L"burst 1000", Prefix(L"FloorTimedBurst", run, 0));
        longest.runs.push_back(Percentile(waits, 1));
        p99.runs.push_back(Percentile(waits, 0.99));
        median.runs.push_back(Percentile(waits, 0.5));
        share.runs.push_back(ours / 10.0);
        floorShare.runs.push_back(floor / 10.0);
        std::printf("burst through the hook, run %d: %d of %d rows, the floor %d; waits longest "
                    "%.0f ms, p99 %.0f ms, median %.0f ms\n",
                    run + 1, ours, kWindows, floor, longest.runs.back(), p99.runs.back(),
                    median.runs.back());
        std::fflush(stdout);
    }
    for (Figure *figure : {&longest, &p99, &median, &share, &floorShare})
        figures.push_back(*figure);
}

void MeasureSteadyUpdates(std::vector<Figure> &figures, int runs) {
    // 60 top-level windows a second for ten seconds from another program, through the hook:
    // 120 rows a second with their IME windows', a stream that is no flood, whose rows the list
    // shows at its usual pace.
    Figure longest{
        "updates during 120 rows/s for 10 s, longest apart", "ms", {}, "<= 60", false, 60};
    Figure median{"  median apart", "ms", {}, "", false, 0};
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        const int first = viewer.RowCount();
        viewer.ClickStart();
        ChildProcess helper = ChildProcess::Start(
            L"test_helper.exe", L"steady 600 17 " + Prefix(L"SteadyPace", run, 0), true);
        const CountLog log = WatchCount(viewer, first, 60);
        helper.ReadAllOutput(60000);
        viewer.ClickStop();
        std::vector<double> apart;
        for (std::size_t i = 1; i < log.updates.size(); ++i)
            apart.push_back((log.updates[i] - log.updates[i - 1]) * 1000);
        longest.runs.push_back(Percentile(apart, 1));
        median.runs.push_back(Percentile(apart, 0.5));
        std::printf("steady pace run %d: %zu rows in %zu updates, longest %.0f ms apart, median "
                    "%.0f ms\n",
                    run + 1, log.countedAt.size(), log.updates.size(), longest.runs.back(),
                    median.runs.back());
        std::fflush(stdout);
    }
    figures.push_back(longest);
    figures.push_back(median);
}

void MeasureCaptureCurve(std::vector<Figure> &figures, int runs) {
    constexpr int kIntervals[] = {10, 15, 20, 25, 30, 40, 50, 100};
    for (int interval : kIntervals) {
        const std::wstring workload = L"steady 200 " + std::to_wstring(interval);
        Figure ours{"200 windows, one every " + std::to_string(interval) + " ms",
                    "of 200",
                    {},
                    ">= 199",
                    true,
                    199};
        Figure floor{"  the floor's", "of 200", {}, "", true, 0};
        Figure ratio{"  the viewer's over the floor's", "ratio", {}, "", true, 0};
        for (int run = 0; run < runs; ++run) {
            ViewerProcess viewer = StartViewer();
            ours.runs.push_back(ViewerCatches(viewer, workload, Prefix(L"Steady", run, interval)));
            floor.runs.push_back(FloorCatches(workload, Prefix(L"FloorSteady", run, interval)));
            ratio.runs.push_back(floor.runs.back() > 0 ? ours.runs.back() / floor.runs.back() : 0);
            std::printf("steady run %d, every %d ms: %.0f of 200, the floor %.0f\n", run + 1,
                        interval, ours.runs.back(), floor.runs.back());
            std::fflush(stdout);
        }
        for (Figure *figure : {&ours, &floor, &ratio})
            figures.push_back(*figure);
    }
}

void MeasureLongListCapture(std::vector<Figure> &figures, int runs) {
    constexpr int kListed = 150000;
    Figure empty{"capture of a 1000-window burst, empty list", "%", {}, "", true, 0};
    Figure full{"  with 150,000 rows listed", "%", {}, "", true, 0};
    Figure ratio{"  over the empty list's", "ratio", {}, ">= 0.95", true, 0.95};
    const LiveWindows windows(10000);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess fresh = StartViewer();
        const int onEmpty = ViewerCatches(fresh, L"burst 1000", Prefix(L"EmptyList", run, 0));
        ViewerProcess viewer = StartViewer();
        if (!FillList(viewer, windows, kListed)) {
            std::printf("long list run %d: the list did not fill\n", run + 1);
            continue;
        }
        const int onFull = ViewerCatches(viewer, L"burst 1000", Prefix(L"LongList", run, 0));
        empty.runs.push_back(onEmpty / 10.0);
        full.runs.push_back(onFull / 10.0);
        ratio.runs.push_back(onEmpty > 0 ? static_cast<double>(onFull) / onEmpty : 0);
        std::printf("long list run %d: %d of 1000 on an empty list, %d with 150,000 rows\n",
                    run + 1, onEmpty, onFull);
        std::fflush(stdout);
    }
    for (Figure *figure : {&empty, &full, &ratio})
        figures.push_back(*figure);
}

void MeasureLagAtSize(std::vector<Figure> &figures, int runs) {
    Figure small{"lag of a new row at 1,000 rows (median)", "ms", {}, "", false, 0};
    Figure large{"  at 195,000 rows", "ms", {}, "", false, 0};
    Figure ratio{"  over the lag at 1,000", "ratio", {}, "<= 1.2", false, 1.2};
    const LiveWindows windows(10000);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        std::vector<double> lags[2];
        int size = 0;
        for (int rows : {1000, 195000}) {
            if (!FillList(viewer, windows, rows))
                break;
            for (int i = 0; i < 20; ++i)
                lags[size].push_back(IsolatedRowLagMs(viewer, windows.At(static_cast<size_t>(i))));
            ++size;
        }
        if (size < 2) {
            std::printf("lag at size run %d: the list did not fill\n", run + 1);
            continue;
        }
        small.runs.push_back(Median(lags[0]));
        large.runs.push_back(Median(lags[1]));
        ratio.runs.push_back(large.runs.back() / small.runs.back());
        std::printf("lag at size run %d: %.1f ms at 1,000 rows, %.1f ms at 195,000\n", run + 1,
                    small.runs.back(), large.runs.back());
        std::fflush(stdout);
    }
    for (Figure *figure : {&small, &large, &ratio})
        figures.push_back(*figure);
}

namespace {

// The rows the title counts: every row kept, hidden or not (the viewer's own aside).
long KeptRows(const ViewerProcess &viewer) {
    long shown = 0, counted = 0;
    return TitleCounts(viewer, shown, counted) ? counted : viewer.RowCount();
}

// Waits until the rows kept have not changed for a second.
void SettleKept(const ViewerProcess &viewer) {
    long last = -1;
    for (DWORD since = GetTickCount();; Sleep(20)) {
        const long kept = KeptRows(viewer);
        if (kept != last) {
            last = kept;
            since = GetTickCount();
        } else if (GetTickCount() - since >= 1000) {
            return;
        }
    }
}

} // namespace

namespace {

// Runs `workload` against a viewer whose filter hides the helper's program, then takes the filter
// away; the windows that became rows, and the rows shown meanwhile in `shown`.
int CatchesUnderFilter(ViewerProcess &viewer, const std::wstring &workload,
                       const std::wstring &prefix, long &shown) {
    // One row of the helper's program, then "Hide test_helper.exe" on it.
    viewer.ClickStart();
    RunHelper(L"destroy 1 " + prefix + L"Seed 30 0", nullptr, 60000);
    Settle(viewer);
    viewer.ClickStop();
    if (!ChooseFromContextMenu(viewer, RowMenuIndex(RowChoice::HideProgram)))
        return -1;
    Sleep(300);
    const long keptBefore = KeptRows(viewer);
    viewer.ClickStart();
    RunHelper(workload + L" " + prefix, nullptr, 600000);
    SettleKept(viewer);
    viewer.ClickStop();
    long kept = 0;
    TitleCounts(viewer, shown, kept);
    // Every row was kept: with the filter taken away they are all there, in order.
    // From the keyboard on the selected row: none when no row is shown.
    ChooseFromMenuEnd(viewer, RowChoice::ShowAllRows, -1, RowMenu{shown > 0});
    viewer.WaitForRows(static_cast<int>(kept), 30000);
    return RightRows(ListedRows(viewer, static_cast<int>(keptBefore)), prefix);
}

} // namespace

void MeasureCaptureUnderFilter(std::vector<Figure> &figures, int runs) {
    struct Workload {
        const wchar_t *workload;
        const char *name;
        int windows;
    };
    const Workload workloads[] = {{L"burst 1000", "a 1000-window burst", 1000},
                                  {L"steady 200 10", "200 windows, one every 10 ms", 200}};
    for (const Workload &load : workloads) {
        const std::string name = load.name;
        Figure share{"capture of " + name + ", its program hidden", "%", {}, "", true, 0};
        Figure plain{"  without the filter, same run", "%", {}, "", true, 0};
        Figure ratio{"  hidden over the floor's", "ratio", {}, ">= 0.97", true, 0.97};
        Figure shown{"  rows shown meanwhile", "rows", {}, "", false, 0};
        for (int run = 0; run < runs; ++run) {
            ViewerProcess viewer = StartViewer();
            long shownRows = 0;
            const int ours = CatchesUnderFilter(viewer, load.workload,
                                                Prefix(L"Hidden", run, load.windows), shownRows);
            if (ours < 0) {
                std::printf("capture under a filter, run %d: no menu\n", run + 1);
                continue;
            }
            ViewerProcess other = StartViewer();
            const int without =
                ViewerCatches(other, load.workload, Prefix(L"Unhidden", run, load.windows));
            const int floor =
                FloorCatches(load.workload, Prefix(L"FloorHidden", run, load.windows));
            share.runs.push_back(100.0 * ours / load.windows);
            plain.runs.push_back(100.0 * without / load.windows);
            ratio.runs.push_back(floor > 0 ? static_cast<double>(ours) / floor : 0);
            shown.runs.push_back(static_cast<double>(shownRows));
            std::printf("capture under a filter, %s, run %d: %d of %d became rows (%ld shown), "
                        "%d without the filter, the floor %d\n",
                        load.name, run + 1, ours, load.windows, shownRows, without, floor);
            std::fflush(stdout);
        }
        for (Figure *figure : {&share, &plain, &ratio, &shown})
            figures.push_back(*figure);
    }
}

} // namespace bench

namespace bench {

namespace {

// The windows of `programs` programs' child-window floods that became rows of `rows`.
template <class Rows>
int ChildFloodRows(const Rows &rows, const std::wstring &kind, int run, int programs) {
    int right = 0;
    for (int program = 0; program < programs; ++program)
        right += RightRows(rows, FloodPrefix(kind, run, program));
    return right;
}

// `programs` programs at once, each destroying `windows` child windows of one host in a tight
// loop.
void RunChildFlood(const std::wstring &kind, int run, int programs, int windows) {
    std::vector<ChildProcess> started;
    for (int program = 0; program < programs; ++program)
        started.push_back(ChildProcess::Start(L"test_helper.exe",
                                              L"childburst " + std::to_wstring(windows) + L" " +
                                                  FloodPrefix(kind, run, program),
                                              true));
    for (ChildProcess &program : started)
        program.Wait(600000);
}

} // namespace

void MeasureChildFloods(std::vector<Figure> &figures, int runs) {
    struct Case {
        int programs;
        int windows;
        bool allColumns;
    };
    const Case cases[] = {
        {1, 1000, false}, {4, 1000, false}, {4, 1000, true}, {12, 2000, false}, {12, 2000, true}};
    for (const Case &c : cases) {
        const std::string name = std::to_string(c.programs) + " programs x " +
                                 std::to_string(c.windows) + " child windows" +
                                 (c.allColumns ? ", all columns" : "");
        Figure share{"capture of " + name, "%", {}, "", true, 0};
        Figure floorShare{c.allColumns ? "  the floor's beside it, reading title, class and owner"
                                       : "  the floor's beside it, reading title and class",
                          "%",
                          {},
                          "",
                          true,
                          0};
        Figure ratio{"  the viewer's over the floor's", "ratio", {}, ">= 0.98", true, 0.98};
        const double total = 2.0 * c.programs * c.windows;
        for (int run = 0; run < runs; ++run) {
            // Both read the same flood at once, each reported by a hook of its own. The hook
            // installed last runs first and its report is read first, so each run is two
            // floods, one with each hook first, and counts both.
            int ours = 0, floors = 0;
            for (const bool floorFirst : {false, true}) {
                const int flood = 2 * run + (floorFirst ? 1 : 0);
                ViewerProcess viewer = ViewerProcess::Start();
                if (c.allColumns && !viewer.ShowAllColumns())
                    std::printf("child floods: the columns could not all be shown\n");
                const int first = viewer.RowCount();
                FloorViewer floor(c.allColumns ? FloorViewer::Reads::TitleClassAndOwner
                                               : FloorViewer::Reads::TitleAndClass);
                if (floorFirst && !floor.StartBeside())
                    std::printf("the floor's hook did not start\n");
                viewer.ClickStart();
                if (!floorFirst && !floor.StartBeside())
                    std::printf("the floor's hook did not start\n");
                RunChildFlood(L"Child", flood, c.programs, c.windows);
                Settle(viewer);
                floor.StopBeside();
                viewer.ClickStop();
                const int viewerRows =
                    ChildFloodRows(ListedRows(viewer, first), L"Child", flood, c.programs);
                viewer.Close(30000);
                const int floorRows = ChildFloodRows(floor.Rows(), L"Child", flood, c.programs);
                std::printf("child floods, %s, run %d, the %s's hook installed last: %d of %d "
                            "became rows, the floor %d\n",
                            name.c_str(), run + 1, floorFirst ? "viewer" : "floor", viewerRows,
                            c.programs * c.windows, floorRows);
                ours += viewerRows;
                floors += floorRows;
            }
            share.runs.push_back(100.0 * ours / total);
            floorShare.runs.push_back(100.0 * floors / total);
            ratio.runs.push_back(floors > 0 ? static_cast<double>(ours) / floors : 0);
            std::printf("child floods, %s, run %d: ratio %.3f\n", name.c_str(), run + 1,
                        ratio.runs.back());
            std::fflush(stdout);
        }
        for (Figure *figure : {&share, &floorShare, &ratio})
            figures.push_back(*figure);
    }
}

} // namespace bench
