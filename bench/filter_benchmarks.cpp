// Filters in a long list: what choosing one costs until the list has repainted, the memory of a
// list whose rows are mostly hidden, and the names of programs that end right after their window.
#include "benchmarks.h"
#include "clock.h"

#include "support/list_input.h"
#include "support/process.h"
#include "support/viewer_driver.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

using namespace testing_support;

namespace bench {

bool TitleCounts(const ViewerProcess &viewer, long &shown, long &counted) {
    wchar_t title[128] = {};
    GetWindowTextW(viewer.Window(), title, 128);
    // "Form1 - 120 of 5,000 shown" or "Form1 - 120 of 5000, 3 gone".
    std::vector<long> numbers;
    long value = -1;
    for (const wchar_t *at = title;; ++at) {
        if (std::iswdigit(*at)) {
            value = (value < 0 ? 0 : value * 10) + (*at - L'0');
        } else if (*at == L',' && value >= 0 && std::iswdigit(at[1])) {
            continue; // a thousands separator
        } else {
            if (value >= 0)
                numbers.push_back(value);
            value = -1;
        }
        if (*at == L'\0')
            break;
    }
    // The first number is the form's own ("Form1").
    if (numbers.size() < 3 || std::wcsstr(title, L" of ") == nullptr)
        return false;
    shown = numbers[1];
    counted = numbers[2];
    return true;
}

double ChosenAndRepaintedMs(const ViewerProcess &viewer, UINT key, int presses) {
    viewer.Responds(30000);
    PointerAway();
    PostMessageW(viewer.List(), WM_KEYDOWN, VK_APPS, 0);
    const HWND menu = WaitForOpenMenu(viewer);
    if (menu == nullptr)
        return -1;
    for (int i = 0; i < presses; ++i)
        PostMessageW(menu, WM_KEYDOWN, key, 0);
    Sleep(150);
    const double chosen = Now();
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    while (IsWindowVisible(menu))
        Sleep(0);
    viewer.Responds(30000);
    // Sent to the list's thread: it paints before this returns.
    UpdateWindow(viewer.List());
    return (Now() - chosen) * 1000;
}

void MeasureFilterChanges(std::vector<Figure> &figures, int runs) {
    constexpr int kRows = 200000;
    constexpr int kTimes = 5;
    Figure showOnly{
        "Show only a program, 200,000 rows: chosen to repainted", "ms", {}, "<= 50", false, 50};
    Figure hideClass{"Hide class, 200,000 rows", "ms", {}, "<= 50", false, 50};
    Figure showAll{"Show all rows, 200,000 rows", "ms", {}, "<= 50", false, 50};
    const LiveWindows windows(10000);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        if (!FillList(viewer, windows, kRows - 10)) {
            std::printf("filters run %d: the list was not filled\n", run + 1);
            continue;
        }
        // A few rows of another program at the end: the selected one is its.
        viewer.ClickStart();
        RunHelper(L"destroy 2 FilterBench 30 0", nullptr, 60000);
        viewer.ClickStop();
        Sleep(500);
        std::vector<double> only, hide, all;
        for (int time = 0; time < kTimes; ++time) {
            PostMessageW(viewer.List(), WM_KEYDOWN, VK_END, 0);
            only.push_back(ChosenAndRepaintedMs(viewer, VK_DOWN,
                                                RowMenuIndex(RowChoice::ShowOnlyProgram) + 1));
            long shown = 0, counted = 0;
            Sleep(200);
            const bool said = TitleCounts(viewer, shown, counted);
            all.push_back(
                ChosenAndRepaintedMs(viewer, VK_UP, RowMenuPlaceFromEnd(RowChoice::ShowAllRows)));
            // The first row is one of the benchmark's own, of the class most rows have.
            PostMessageW(viewer.List(), WM_KEYDOWN, VK_HOME, 0);
            hide.push_back(
                ChosenAndRepaintedMs(viewer, VK_DOWN, RowMenuIndex(RowChoice::HideClass) + 1));
            long hiddenShown = 0, hiddenCounted = 0;
            Sleep(200);
            TitleCounts(viewer, hiddenShown, hiddenCounted);
            all.push_back(
                ChosenAndRepaintedMs(viewer, VK_UP, RowMenuPlaceFromEnd(RowChoice::ShowAllRows)));
            std::printf("filters run %d.%d: show only %.1f ms (%ld of %ld shown), hide class "
                        "%.1f ms (%ld of %ld shown), show all %.1f and %.1f ms\n",
                        run + 1, time + 1, only.back(), said ? shown : -1L, counted, hide.back(),
                        hiddenShown, hiddenCounted, all[all.size() - 2], all.back());
            std::fflush(stdout);
        }
        showOnly.runs.push_back(Median(only));
        hideClass.runs.push_back(Median(hide));
        showAll.runs.push_back(Median(all));
    }
    figures.push_back(showOnly);
    figures.push_back(hideClass);
    figures.push_back(showAll);
}

void MeasureNamesOfBriefPrograms(std::vector<Figure> &figures, int runs) {
    constexpr int kPrograms = 200;
    constexpr int kAtOnce = 4;
    Figure named{"programs that end right after one window: named", "%", {}, ">= 99", true, 99};
    Figure wrong{"  rows with a wrong program name", "rows", {}, "0", false, 0};
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        if (!viewer.ChooseColumn(true, 1)) { // Program
            std::printf("names run %d: no Program column\n", run + 1);
            continue;
        }
        viewer.ClickStart();
        for (int first = 0; first < kPrograms; first += kAtOnce) {
            std::vector<ChildProcess> programs;
            for (int i = first; i < first + kAtOnce; ++i)
                programs.push_back(ChildProcess::Start(
                    L"test_helper.exe", L"destroy 1 Brief" + std::to_wstring(i) + L"_ 30 0", true));
            for (ChildProcess &program : programs) {
                program.ReadAllOutput(20000);
                program.Wait(5000);
            }
        }
        Sleep(1500);
        viewer.ClickStop();
        int namedRows = 0, wrongRows = 0, briefRows = 0;
        for (int row = 0; row < viewer.RowCount(); ++row) {
            const std::wstring className = viewer.CellText(row, 0);
            const std::wstring program = viewer.CellText(row, 2);
            // Every row here is of a helper, of Wine's own programs, or of the viewer.
            const bool brief = className.rfind(L"Brief", 0) == 0;
            briefRows += brief ? 1 : 0;
            namedRows += brief && program == L"test_helper.exe" ? 1 : 0;
            wrongRows += brief && !program.empty() && program != L"test_helper.exe" ? 1 : 0;
        }
        named.runs.push_back(100.0 * namedRows / kPrograms);
        wrong.runs.push_back(wrongRows);
        std::printf("names run %d: %d of %d programs named (%d rows of theirs), %d wrong\n",
                    run + 1, namedRows, kPrograms, briefRows, wrongRows);
        std::fflush(stdout);
    }
    figures.push_back(named);
    figures.push_back(wrong);
}

} // namespace bench
