#pragma once
#include "figures.h"
#include "live_windows.h"

#include "support/process.h"
#include "support/viewer_driver.h"

#include <string>
#include <vector>

namespace bench {

// Posts one notification to the viewer after a quiet spell; the milliseconds until its row is
// counted, selected, focused and in view.
double IsolatedRowLagMs(const testing_support::ViewerProcess &viewer, HWND window);
// Notifications posted by hand until the list holds `rows` rows; false when they did not arrive.
bool FillList(const testing_support::ViewerProcess &viewer, const LiveWindows &windows, int rows);

// Each adds its figures, measured over `runs` runs.
// Each viewer beside the floor (a window that only reads), interleaved in one run.
void MeasureCapture(std::vector<Figure> &figures, int runs);
void MeasureCaptureCurve(std::vector<Figure> &figures, int runs);
void MeasureLongListCapture(std::vector<Figure> &figures, int runs);
void MeasureLagAtSize(std::vector<Figure> &figures, int runs);
// Another program's 1,000-window burst through the hook: each row's wait from the destruction
// until the list counts it, beside the capture and the floor's.
void MeasureBurstWait(std::vector<Figure> &figures, int runs);
// The same wait for 2,000 reports posted by hand to the form's own window.
void MeasurePostedBurstWait(std::vector<Figure> &figures, int runs);
// How far apart the list's updates come while another program destroys 60 windows a second.
void MeasureSteadyUpdates(std::vector<Figure> &figures, int runs);
void MeasureThroughput(std::vector<Figure> &figures, int runs);
void MeasureDisplayLag(std::vector<Figure> &figures, int runs);
void MeasureMemory(std::vector<Figure> &figures, int runs);
void MeasureCopyAll(std::vector<Figure> &figures, int runs);
// A key and a wheel notch at 2,000 and at 200,000 rows, with every optional column shown.
void MeasureUserActionsAtSize(std::vector<Figure> &figures, int runs);
void MeasureHookCost(std::vector<Figure> &figures, int runs);
// The mean time of one update with every optional column shown, in view and out of it.
void MeasureUpdateCost(std::vector<Figure> &figures, int runs);
// Choosing a filter with 200,000 rows listed; the names of programs that end at once; capture
// and memory with a filter that hides most rows.
// Find Next at 200,000 rows with every column, nothing found and a match half-way; a highlight
// turned on and off.
void MeasureFindAndHighlight(std::vector<Figure> &figures, int runs);
// Home typed while 150,000 reports wait in the form's own queue: the key until its effect.
void MeasureKeyBehindQueuedReports(std::vector<Figure> &figures, int runs);
// A close with 200,000 rows listed and every column: until the window, then the process, is gone.
void MeasureCloseOfALongList(std::vector<Figure> &figures, int runs);
// Child windows destroyed in tight loops by several programs at once (4 x 1,000 and 12 x 2,000),
// with and without every column: the viewer's rows beside a floor's, one after the other.
void MeasureChildFloods(std::vector<Figure> &figures, int runs);
void MeasureFilterChanges(std::vector<Figure> &figures, int runs);
void MeasureNamesOfBriefPrograms(std::vector<Figure> &figures, int runs);
void MeasureCaptureUnderFilter(std::vector<Figure> &figures, int runs);
void MeasureMemoryUnderFilter(std::vector<Figure> &figures, int runs);
// The counts of the title's "N of M shown"; false when it says none.
// Chooses, in the list's menu opened from the keyboard, the item that `presses` of `key` reach;
// the milliseconds from the choice until the viewer answers again and the list has repainted.
double ChosenAndRepaintedMs(const testing_support::ViewerProcess &viewer, UINT key, int presses);
bool TitleCounts(const testing_support::ViewerProcess &viewer, long &shown, long &counted);

// Beside the floor, with every optional column shown: 12 programs' floods at once, and the rate
// of rows from reports posted by hand.
void MeasureFlood(std::vector<Figure> &figures, int runs);
// What the viewer's window thread does during one such flood, in this process: its updates, its
// time, and what it asks of the system for the programs' names.
void MeasureFloodWork(std::vector<Figure> &figures);
// The flood's 12 programs, started: each makes and destroys 2,000 windows named
// FloodPrefix(kind, run, program)<i> in a tight loop.
constexpr int kFloodPrograms = 12;
constexpr int kFloodWindows = 2000;
std::vector<testing_support::ChildProcess> StartFlood(const std::wstring &kind, int run);
std::wstring FloodPrefix(const std::wstring &kind, int run, int program);
void MeasureRowsBesideTheFloor(std::vector<Figure> &figures, int runs);

// The viewer as the figures measure it: with every optional column shown while WithAllColumns
// runs `measure`, whose figures it marks.
testing_support::ViewerProcess StartViewer();
void WithAllColumns(std::vector<Figure> &figures, void (*measure)(std::vector<Figure> &, int),
                    int runs);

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
