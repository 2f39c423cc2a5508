#include "figures.h"

#include <algorithm>
#include <cstdio>

namespace bench {

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintTable(const std::vector<Figure> &figures) {
    std::printf("\n%-56s %10s  %-10s %-28s %-14s %s\n", "figure", "median", "unit", "runs",
                "target", "met");
    for (const Figure &f : figures) {
        std::string runs;
        for (double run : f.runs) {
            char text[32];
            std::snprintf(text, sizeof(text), runs.empty() ? "%.3g" : " %.3g", run);
            runs += text;
        }
        const double median = Median(f.runs);
        const char *met = f.target.empty()                                             ? "-"
                          : (f.higherIsBetter ? median >= f.limit : median <= f.limit) ? "yes"
                                                                                       : "NO";
        std::printf("%-56s %10.3f  %-10s %-28s %-14s %s\n", f.name.c_str(), median, f.unit.c_str(),
                    runs.c_str(), f.target.c_str(), met);
    }
    std::fflush(stdout);
}

} // namespace bench
