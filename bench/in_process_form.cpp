// The viewer's form made in this process, where each message it handles can be timed: the time of
// one update of the list, and what the window's thread does during a flood.
#include "benchmarks.h"
#include "clock.h"

#include "viewer/form1.h"
#include "viewer/optional_columns.h"

#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <iterator>

namespace bench {

namespace {

constexpr UINT kReport = WM_APP + 1;

int ItemCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

// What the form's thread did while RunFor handled its messages.
struct Work {
    std::vector<double> updateMs; // each message in which the list's row count changed
    double busyMs = 0;            // every message
};

// Handles this thread's messages for `seconds`, or until `done` when given, and adds to `work`.
void RunFor(double seconds, HWND list, Work *work, const std::function<bool()> &done = {}) {
    const double end = Now() + seconds;
    while (Now() < end && !(done && done())) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            const int before = ItemCount(list);
            const double start = Now();
            DispatchMessageW(&message);
            const double spent = (Now() - start) * 1000;
            if (work != nullptr) {
                work->busyMs += spent;
                if (ItemCount(list) != before)
                    work->updateMs.push_back(spent);
            }
        }
        Sleep(1);
    }
}

// Makes and shows `form` with every optional column; false, said under `figure`, when it failed.
bool ShowWithAllColumns(TForm1 &form, const char *figure) {
    if (!form.CreateHandle(true, false)) {
        std::printf("%s: the form could not be made\n", figure);
        return false;
    }
    ShowWindow(form.Handle(), SW_SHOWNORMAL);
    for (UINT choice = 0; choice < std::size(kOptionalColumns); ++choice)
        form.ListView1->OnColumnChosen(choice);
    return true;
}

double Mean(const std::vector<double> &values) {
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

} // namespace

void MeasureUpdateCost(std::vector<Figure> &figures, int runs) {
    constexpr int kRows = 2000;
    constexpr int kUpdates = 40;
    constexpr int kRowsAnUpdate = 3;
    Figure inView{"mean time of one update, all columns, new rows in view", "ms", {}, "", false, 0};
    Figure outOfView{
        "  the user reading older rows (new rows below the view)", "ms", {}, "", false, 0};
    Figure share{"  out of view over in view", "ratio", {}, "<= 0.5", false, 0.5};
    const LiveWindows windows(kRows + 2 * kUpdates * kRowsAnUpdate);
    for (int run = 0; run < runs; ++run) {
        TForm1 form(250000);
        // The benchmark's own windows stand for other programs' here.
        form.ShowEveryRow();
        if (!ShowWithAllColumns(form, "update cost"))
            return;
        const HWND list = form.ListView1->Handle();
        std::size_t next = 0;
        for (; next < kRows; ++next)
            PostMessageW(form.Handle(), kReport, reinterpret_cast<WPARAM>(windows.At(next)), 0);
        for (int i = 0; i < 600 && ItemCount(list) < kRows; ++i)
            RunFor(0.1, list, nullptr);
        RunFor(0.3, list, nullptr);
        // Each batch after a quiet spell, so that it is an update of its own.
        const auto measure = [&] {
            Work work;
            for (int update = 0; update < kUpdates; ++update) {
                for (int i = 0; i < kRowsAnUpdate; ++i, ++next)
                    PostMessageW(form.Handle(), kReport, reinterpret_cast<WPARAM>(windows.At(next)),
                                 0);
                RunFor(0.08, list, &work);
            }
            return Mean(work.updateMs);
        };
        inView.runs.push_back(measure());
        SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
        RunFor(0.3, list, nullptr);
        outOfView.runs.push_back(measure());
        share.runs.push_back(inView.runs.back() > 0 ? outOfView.runs.back() / inView.runs.back()
                                                    : 0);
        std::printf("update cost run %d: %.2f ms in view, %.2f ms out of view\n", run + 1,
                    inView.runs.back(), outOfView.runs.back());
        std::fflush(stdout);
        form.DestroyHandle();
        RunFor(0.2, list, nullptr);
    }
    for (Figure *figure : {&inView, &outOfView, &share})
        figures.push_back(*figure);
}

void MeasureFloodWork(std::vector<Figure> &figures) {
    TForm1 form;
    if (!ShowWithAllColumns(form, "flood work"))
        return;
    const HWND list = form.ListView1->Handle();
    form.Button1Click(form.Button1);
    RunFor(0.5, list, nullptr);
    const int first = ItemCount(list);
    const ProgramNames::Asked before = form.Programs().AskedOfTheSystem();
    Work work;
    const double start = Now();
    std::vector<testing_support::ChildProcess> programs = StartFlood(L"InProcessFlood", 0);
    RunFor(600, list, &work, [&] {
        for (const testing_support::ChildProcess &program : programs) {
            if (program.Running())
                return false;
        }
        return true;
    });
    RunFor(1.5, list, &work);
    const double seconds = Now() - start;
    form.Button2Click(form.Button2);
    const int rows = ItemCount(list) - first;
    const ProgramNames::Asked after = form.Programs().AskedOfTheSystem();
    form.DestroyHandle();
    if (rows <= 0) {
        std::printf("flood work: no rows\n");
        return;
    }
    double updateMs = 0;
    for (double spent : work.updateMs)
        updateMs += spent;
    const double per = 1000.0 / rows;
    const auto figure = [&](const char *name, const char *unit, double value) {
        figures.push_back(Figure{name, unit, {value}, "", false, 0});
    };
    std::printf("flood work: %d rows in %.1f s; %zu updates, %.0f ms of them, %.0f ms busy; %llu "
                "snapshots, %llu opens\n",
                rows, seconds, work.updateMs.size(), updateMs, work.busyMs,
                static_cast<unsigned long long>(after.snapshots - before.snapshots),
                static_cast<unsigned long long>(after.opens - before.opens));
    std::fflush(stdout);
    figure("the window thread's work during a flood, all columns: updates", "per 1,000 rows",
           static_cast<double>(work.updateMs.size()) * per);
    figure("  time in updates", "ms/1,000 rows", updateMs * per);
    figure("  time busy in all", "ms/1,000 rows", work.busyMs * per);
    figure("  process snapshots", "per 1,000 rows",
           static_cast<double>(after.snapshots - before.snapshots) * per);
    figure("  processes opened (the reader opens the others)", "per 1,000 rows",
           static_cast<double>(after.opens - before.opens) * per);
}

} // namespace bench
