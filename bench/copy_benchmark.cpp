// What the user's own actions cost in a long list, with every optional column shown: "Copy all
// rows", from the menu choice until the viewer answers again; a key or a wheel notch, until the
// list has repainted.
#include "benchmarks.h"
#include "clock.h"

#include "support/list_input.h"
#include "support/viewer_driver.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace bench {

void MeasureCopyAll(std::vector<Figure> &figures, int runs) {
    constexpr int kRows = 200000;
    Figure copy{"Copy all rows of 200,000 rows, all columns", "ms", {}, "<= 1000", false, 1000};
    const LiveWindows windows(10000);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        if (!viewer.ShowAllColumns() || !FillList(viewer, windows, kRows)) {
            std::printf("copy run %d: the list was not filled (%d rows)\n", run + 1,
                        viewer.RowCount());
            continue;
        }
        SetForegroundWindow(viewer.Window());
        PostMessageW(viewer.List(), WM_KEYDOWN, VK_APPS, 0);
        const HWND menu = WaitForOpenMenu(viewer);
        if (menu == nullptr) {
            std::printf("copy run %d: no menu\n", run + 1);
            continue;
        }
        PutOnClipboard(L"before");
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        const double chosen = Now();
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        // Answered once the copy is made: the viewer's one window thread does it.
        Sleep(1);
        while (IsWindowVisible(menu))
            Sleep(1);
        viewer.Responds(30000);
        const double took = (Now() - chosen) * 1000;
        const std::wstring text = ClipboardText();
        std::size_t lines = 0;
        for (wchar_t c : text)
            lines += c == L'\n' ? 1 : 0;
        copy.runs.push_back(took);
        std::printf("copy run %d: %.0f ms, %zu lines, %zu characters\n", run + 1, took, lines,
                    text.size());
        std::fflush(stdout);
    }
    figures.push_back(copy);
}

namespace {

// Milliseconds from posting `message` to the list until it has handled it and repainted, median
// of `times`.
double RepaintedAfterMs(const ViewerProcess &viewer, UINT message, WPARAM wParam, LPARAM lParam,
                        int times) {
    std::vector<double> took;
    for (int i = 0; i < times; ++i) {
        viewer.Responds(5000);
        UpdateWindow(viewer.List());
        const double start = Now();
        PostMessageW(viewer.List(), message, wParam, lParam);
        viewer.Responds(5000);
        // Sent to the list's thread: it paints before this returns.
        UpdateWindow(viewer.List());
        took.push_back((Now() - start) * 1000);
    }
    std::sort(took.begin(), took.end());
    return took[took.size() / 2];
}

} // namespace

void MeasureUserActionsAtSize(std::vector<Figure> &figures, int runs) {
    struct Action {
        const char *name;
        UINT message;
        WPARAM wParam;
    };
    const Action actions[] = {
        {"arrow key", WM_KEYDOWN, VK_UP},
        {"Page Down", WM_KEYDOWN, VK_NEXT},
        {"wheel notch", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA)},
    };
    std::vector<Figure> small, large, ratio;
    for (const Action &action : actions) {
        small.push_back(
            {std::string(action.name) + " at 2,000 rows, all columns", "ms", {}, "", false, 0});
        large.push_back({std::string("  at 200,000 rows"), "ms", {}, "", false, 0});
        ratio.push_back({std::string("  200,000 over 2,000"), "x", {}, "<= 1.5", false, 1.5});
    }
    const LiveWindows windows(10000);
    for (int run = 0; run < runs; ++run) {
        ViewerProcess viewer = StartViewer();
        if (!viewer.ShowAllColumns()) {
            std::printf("actions run %d: the columns could not all be shown\n", run + 1);
            continue;
        }
        RECT bounds;
        GetWindowRect(viewer.List(), &bounds);
        const LPARAM inList = MAKELPARAM(bounds.left + 40, bounds.top + 60);
        for (int rows : {2000, 200000}) {
            if (!FillList(viewer, windows, rows)) {
                std::printf("actions run %d: %d rows did not arrive\n", run + 1, rows);
                break;
            }
            // In the middle of the list, so that every action has somewhere to go.
            viewer.Responds(5000);
            PostMessageW(viewer.List(), WM_KEYDOWN, VK_END, 0);
            for (int page = 0; page < 10; ++page)
                PostMessageW(viewer.List(), WM_KEYDOWN, VK_PRIOR, 0);
            for (std::size_t i = 0; i < std::size(actions); ++i) {
                const Action &action = actions[i];
                const LPARAM lParam = action.message == WM_MOUSEWHEEL ? inList : 0;
                const double ms =
                    RepaintedAfterMs(viewer, action.message, action.wParam, lParam, 9);
                (rows == 2000 ? small : large)[i].runs.push_back(ms);
                std::printf("actions run %d: %s at %d rows, %.1f ms\n", run + 1, action.name, rows,
                            ms);
            }
            std::fflush(stdout);
        }
        for (std::size_t i = 0; i < std::size(actions); ++i) {
            if (large[i].runs.size() == small[i].runs.size() && !small[i].runs.empty() &&
                small[i].runs.back() > 0)
                ratio[i].runs.push_back(large[i].runs.back() / small[i].runs.back());
        }
    }
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        figures.push_back(small[i]);
        figures.push_back(large[i]);
        figures.push_back(ratio[i]);
    }
}

} // namespace bench
