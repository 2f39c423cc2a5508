// The benchmark command: figures for how well the viewer keeps up with the desktop, then the
// soak tests. `bench_driver [quick] [NAME...]`: quick takes one run per figure instead of three;
// names (capture, columns, throughput, lag, memory, copy, keys, updates, hook, filters, classic,
// hooked, killed, flood, random); filterchoice takes only the time a filter choice costs.
// pick what runs; columns takes the capture figures again with every optional column shown, and
// the flood and row rate beside the floor; rowrate takes only the row rate, burst only the wait
// of a burst through the hook (with and without every column), burstcols only with every column,
// postedburst the wait of reports posted to the form, steadypace how far apart updates come in a
// steady stream, find the Find dialog and highlights at 200,000 rows (five runs), queuedkey a key
// behind 150,000 reports in the form's queue, childfloods child windows of 4 and 12 programs, close
// the close of a 200,000-row list, floodwork only the flood and what the viewer's window thread
// does during it.
#include "benchmarks.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

int main(int argc, char **argv) {
    bool quick = false;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "quick") == 0)
            quick = true;
        else
            only.insert(argv[i]);
    }
    const auto wanted = [&](const char *name) { return only.empty() || only.count(name) > 0; };
    const int runs = quick ? 1 : 3;
    std::vector<bench::Figure> figures;
    if (wanted("capture")) {
        bench::MeasureCapture(figures, runs);
        bench::MeasureCaptureCurve(figures, runs);
        bench::MeasureLongListCapture(figures, runs);
        bench::MeasureBurstWait(figures, runs);
        bench::MeasurePostedBurstWait(figures, runs);
        bench::MeasureSteadyUpdates(figures, runs);
    }
    if (wanted("columns")) {
        bench::MeasureFlood(figures, runs);
        bench::MeasureFloodWork(figures);
        bench::MeasureRowsBesideTheFloor(figures, runs);
        bench::WithAllColumns(figures, bench::MeasureCapture, runs);
        bench::WithAllColumns(figures, bench::MeasureCaptureCurve, runs);
        bench::WithAllColumns(figures, bench::MeasureLongListCapture, runs);
        bench::WithAllColumns(figures, bench::MeasureBurstWait, runs);
        bench::WithAllColumns(figures, bench::MeasureMemory, runs);
    }
    if (wanted("floodwork")) {
        bench::MeasureFlood(figures, runs);
        bench::MeasureFloodWork(figures);
    }
    if (wanted("rowrate"))
        bench::MeasureRowsBesideTheFloor(figures, runs);
    if (wanted("burst")) {
        bench::MeasureBurstWait(figures, runs);
        bench::WithAllColumns(figures, bench::MeasureBurstWait, runs);
    }
    if (wanted("postedburst"))
        bench::MeasurePostedBurstWait(figures, runs);
    if (wanted("steadypace"))
        bench::MeasureSteadyUpdates(figures, runs);
    if (wanted("burstcols"))
        bench::WithAllColumns(figures, bench::MeasureBurstWait, runs);
    if (wanted("throughput"))
        bench::MeasureThroughput(figures, runs);
    if (wanted("lag")) {
        bench::MeasureDisplayLag(figures, runs);
        bench::MeasureLagAtSize(figures, runs);
    }
    if (wanted("memory"))
        bench::MeasureMemory(figures, runs);
    if (wanted("copy"))
        bench::MeasureCopyAll(figures, runs);
    if (wanted("keys"))
        bench::MeasureUserActionsAtSize(figures, runs);
    if (wanted("updates"))
        bench::MeasureUpdateCost(figures, runs);
    if (wanted("hook"))
        bench::MeasureHookCost(figures, runs);
    if (wanted("queuedkey"))
        bench::MeasureKeyBehindQueuedReports(figures, runs);
    if (wanted("childfloods"))
        bench::MeasureChildFloods(figures, runs);
    if (wanted("close"))
        bench::MeasureCloseOfALongList(figures, runs);
    if (wanted("find"))
        bench::MeasureFindAndHighlight(figures, quick ? 1 : 5);
    if (wanted("filterchoice"))
        bench::MeasureFilterChanges(figures, runs);
    if (wanted("filters")) {
        bench::MeasureFilterChanges(figures, runs);
        bench::MeasureNamesOfBriefPrograms(figures, runs);
        bench::MeasureCaptureUnderFilter(figures, runs);
        bench::MeasureMemoryUnderFilter(figures, runs);
    }
    if (wanted("classic")) {
        bench::WithClassicTheme(figures, bench::MeasureCapture, runs);
        bench::WithClassicTheme(figures, bench::MeasureThroughput, runs);
        bench::WithClassicTheme(figures, bench::MeasureDisplayLag, runs);
    }
    if (!figures.empty())
        bench::PrintTable(figures);

    std::printf("\nSoak tests\n");
    bool ok = true;
    if (wanted("hooked"))
        ok &= bench::SoakHookedProcess();
    if (wanted("flood"))
        ok &= bench::SoakFlood();
    if (wanted("random"))
        ok &= bench::SoakRandomHandles();
    // Last: under Wine the killed viewer's hook outlives it for the rest of the session.
    if (wanted("killed"))
        ok &= bench::SoakViewerKilled();
    std::printf("\nsoak tests: %s\n", ok ? "all held" : "SOME FAILED");
    return ok ? 0 : 1;
}
