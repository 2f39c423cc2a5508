#pragma once
// When the list control learns of new rows. A window dies while its report waits in the queue, so
// a burst of reports must not make the viewer draw all the time. A row that comes after a quiet
// spell is shown within 50 ms, less than a person can see. While rows keep coming (each within
// 50 ms of the one before), how often the control is updated follows what an update costs,
// drawing included: the form's thread draws for about a tenth of the time, and the rest stays
// for the user's clicks and keys and, under Wine, leaves the server to the reader. A cheap update
// (rows below the view, a short scroll) comes sooner, down to 25 ms apart; the costliest no later
// than 45 ms apart, so that with the timer's lateness the updates of a steady stream come at most
// 60 ms apart, and a row of a burst is seen within a tenth of a second, backlog included.
// A row whose message waited a quarter of a second in the queue is late whatever the list does:
// the viewer is behind its reports, not in a passing burst. It then updates the list at most four
// times a second, which leaves the thread to catching up; once its queue is read, the pace is
// the usual one again, so the last rows of a backlog do not wait for it. Rows read on another
// thread keep the slower pace while their reports were late, until that thread says it has read
// its queue.
// A flood that lasts (rows coming for five seconds at 250 a second or more) is updated four times
// a second as well: nobody reads rows that fast, and every update takes from the reader, which
// races the dying windows for their texts, a share of a machine that the flood has already
// filled (under Wine, of the one server thread). Of a flood, the last rows come at the usual
// pace once the queue they came from is read (this thread's, or the other thread's, which says
// so); a slow burst that keeps a steady 250 rows a second for five seconds is such. Rows read in
// batches, with pauses shorter than a quarter of a second, are one flood. A burst, such as a
// program closing its thousand windows, is over within a few seconds and keeps the usual pace; the
// pace comes back within a second of the rows slowing. Window-free: times come in as milliseconds
// on one clock.
#include <cstdint>
#include <optional>

namespace forms {

class UpdateRhythm {
public:
    // How long the report of the newest row waited: `queuedMs` in this thread's queue (the
    // message that brought it), and `elsewhereMs` in another thread's, whose queue this thread
    // cannot see read, when another thread read it. Kept until the next row's.
    void Late(std::uint32_t queuedMs, std::optional<std::uint32_t> elsewhereMs = std::nullopt);
    // The other thread has read its queue since it read the newest row's report.
    void ElsewhereQueueRead() { elsewhereCaughtUp_ = true; }
    // Rows read on another thread are kept to the slower pace: that thread is behind its queue.
    bool BehindElsewhere() const { return behindElsewhere_ && !elsewhereCaughtUp_; }
    // A row was added at `nowMs`; each row counts once towards a flood. False, as Changed.
    bool RowAdded(double nowMs);
    // A row changed at `nowMs` (a cell of a row already counted, say). False when an update was
    // already pending.
    bool Changed(double nowMs);
    // What waited for an edit or a menu is due now, whether or not a row is pending.
    void DueNow(double nowMs);
    bool Pending() const { return pending_; }
    // When the pending update is due. `queueRead`: the thread's queue holds nothing more (its
    // timer comes only then); otherwise the thread checks between messages.
    double DueMs(bool queueRead) const;
    // An update begins at `startMs`; nothing is pending after it.
    void Began(double startMs);
    // The update that began last ended at `endMs`.
    void Ended(double endMs);

private:
    void CountForFlood(double nowMs);
    bool Flooded() const;

    bool pending_ = false;
    double pendingSinceMs_ = 0;
    bool afterQuietSpell_ = false;
    double lastChangeMs_ = -1e9; // long ago: the first row comes after a quiet spell
    double lastUpdateMs_ = -1e9;
    double costMs_ = 0;            // of the latest updates, drawing included
    bool behind_ = false;          // of this thread's queue
    bool behindElsewhere_ = false; // of another thread's
    bool readElsewhere_ = false;
    bool elsewhereCaughtUp_ = false; // the other thread's queue was read after the newest row
    // The flood rows may be in (none came for a quarter of a second before it), and how many
    // came in the latest stretch of it.
    double lastRowMs_ = -1e9;
    double floodStartMs_ = 0;
    double stretchStartMs_ = 0;
    int stretchRows_ = 0;
    bool flooded_ = false; // the stretch before was a flood's
};

} // namespace forms
