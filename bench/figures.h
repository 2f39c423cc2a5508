#pragma once
// One table of figures, each the median of its runs, printed once at the end.
#include <string>
#include <vector>

namespace bench {

struct Figure {
    std::string name;
    std::string unit;
    std::vector<double> runs;
    std::string target; // empty when the figure is only reported
    bool higherIsBetter = true;
    double limit = 0;
};

double Median(std::vector<double> values);
void PrintTable(const std::vector<Figure> &figures);

} // namespace bench
