// The same figures with every optional column shown: the viewer then keeps and draws a row's
// time, program, process, thread and handle too.
#include "benchmarks.h"

#include <cstdio>

using namespace testing_support;

namespace bench {

namespace {

bool g_allColumns = false;

} // namespace

ViewerProcess StartViewer() {
    ViewerProcess viewer = ViewerProcess::Start();
    if (g_allColumns && viewer.Window() != nullptr && !viewer.ShowAllColumns())
        std::printf("the columns could not all be shown\n");
    return viewer;
}

void WithAllColumns(std::vector<Figure> &figures, void (*measure)(std::vector<Figure> &, int),
                    int runs) {
    const size_t first = figures.size();
    g_allColumns = true;
    measure(figures, runs);
    g_allColumns = false;
    for (size_t i = first; i < figures.size(); ++i)
        figures[i].name += " (all columns)";
}

} // namespace bench
