// The time of one update of the list, with every optional column shown: the viewer's form made
// in this process, where the message that brings an update can be timed as it is handled.
#include "benchmarks.h"
#include "clock.h"

#include "viewer/form1.h"
#include "viewer/optional_columns.h"

#include <commctrl.h>

#include <cstdio>
#include <iterator>

namespace bench {

namespace {

constexpr UINT kReport = WM_APP + 1;

int ItemCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

// Handles this thread's messages for `seconds`; the milliseconds spent in each message during
// which the list's row count changed (the update's, drawing included), added to `costs`.
void RunFor(double seconds, HWND list, std::vector<double> *costs) {
    const double end = Now() + seconds;
    while (Now() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            const int before = ItemCount(list);
            const double start = Now();
            DispatchMessageW(&message);
            const double spent = Now() - start;
            if (costs != nullptr && ItemCount(list) != before)
                costs->push_back(spent * 1000);
        }
        Sleep(1);
    }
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
        form.ShowAllRows();
        if (!form.CreateHandle(true, false)) {
            std::printf("update cost: the form could not be made\n");
            return;
        }
        ShowWindow(form.Handle(), SW_SHOWNORMAL);
        for (UINT choice = 0; choice < std::size(kOptionalColumns); ++choice)
            form.ListView1->OnColumnChosen(choice);
        const HWND list = form.ListView1->Handle();
        std::size_t next = 0;
        for (; next < kRows; ++next)
            PostMessageW(form.Handle(), kReport, reinterpret_cast<WPARAM>(windows.At(next)), 0);
        for (int i = 0; i < 600 && ItemCount(list) < kRows; ++i)
            RunFor(0.1, list, nullptr);
        RunFor(0.3, list, nullptr);
        // Each batch after a quiet spell, so that it is an update of its own.
        const auto measure = [&] {
            std::vector<double> costs;
            for (int update = 0; update < kUpdates; ++update) {
                for (int i = 0; i < kRowsAnUpdate; ++i, ++next)
                    PostMessageW(form.Handle(), kReport, reinterpret_cast<WPARAM>(windows.At(next)),
                                 0);
                RunFor(0.08, list, &costs);
            }
            return Mean(costs);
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

} // namespace bench
