#pragma once
#include "figures.h"

#include <vector>

namespace bench {

// Each adds its figures, measured over `runs` runs.
void MeasureCapture(std::vector<Figure> &figures, int runs);
void MeasureBurstWait(std::vector<Figure> &figures, int runs);
void MeasureThroughput(std::vector<Figure> &figures, int runs);
void MeasureDisplayLag(std::vector<Figure> &figures, int runs);
void MeasureMemory(std::vector<Figure> &figures, int runs);
void MeasureHookCost(std::vector<Figure> &figures, int runs);

// Runs `measure` with Wine's desktop theme switched off (the classic look), for the viewers it
// starts, and marks the figures it adds.
void WithClassicTheme(std::vector<Figure> &figures, void (*measure)(std::vector<Figure> &, int),
                      int runs);

// Soak tests: each prints its own figures and returns whether its checks held.
bool SoakHookedProcess();
bool SoakViewerKilled();
bool SoakFlood();
bool SoakRandomHandles();

} // namespace bench
