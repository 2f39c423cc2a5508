#pragma once
// Rows read on the reader's thread, on their way to the list on the window's thread. The list's
// rows belong to the window's thread alone; this only carries them across, in the order read.
// It allocates without throwing: when memory runs out, a row is refused, as a full list
// refuses it, and the reader goes on.
#include "viewer/process_probe.h"
#include "viewer/window_facts.h"
#include "viewer/window_text.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct ReadRow {
    WindowText ClassName;
    WindowText Title;
    WindowFacts Facts;
    // The owner's process, when the reader opened it for this row; its handle goes with the row.
    OpenedProcess Process;
};

class RowHandOver {
    struct Block;

public:
    // Rows taken at once, oldest first; freed with the batch, and with them every process handle
    // that a visitor did not take (set to null).
    class Batch {
    public:
        Batch() = default;
        Batch(Block *first, bool readerCaughtUp) : first_(first), readerCaughtUp_(readerCaughtUp) {}
        ~Batch();
        Batch(Batch &&other) noexcept;
        Batch &operator=(Batch &&) = delete;
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

        template <class F> void ForEach(F &&visit) const {
            for (Block *block = first_; block != nullptr; block = block->next) {
                for (std::size_t i = 0; i < block->count; ++i)
                    visit(block->rows[i]);
            }
        }
        // The reader had read its queue after putting the last of these rows.
        bool ReaderCaughtUp() const { return readerCaughtUp_; }

    private:
        Block *first_ = nullptr;
        bool readerCaughtUp_ = false;
    };

    // At most `limit` rows wait at a time; more are refused, as a full list refuses them.
    explicit RowHandOver(std::size_t limit);
    ~RowHandOver();
    RowHandOver(const RowHandOver &) = delete;
    RowHandOver &operator=(const RowHandOver &) = delete;

    // While the reader is still reading its queue, what it has read waits this long for the
    // receiver, counted from the first of it. Each wake-up sets the receiver to work beside the
    // reader, and during a flood every moment the reader loses is a window gone before it is
    // read; the list shows rows at no quicker pace then anyway.
    static constexpr std::uint32_t kWakeGapMs = 50;

    // Keeps the row, or counts it refused and closes its process handle, at `nowMs` (the
    // reader's clock). True when the receiver must now be woken: no wake-up is on its way, and
    // what waits has waited kWakeGapMs or more since the first of it (since the last Take).
    bool Put(const ReadRow &row, std::uint32_t nowMs);
    // Counts a report whose window was gone before it could be read; true as Put.
    bool CountGone(std::uint32_t nowMs);
    // True as Put, when no report came: what waits must not wait longer for want of one.
    bool Overdue(std::uint32_t nowMs);
    // The reader has read its queue. True when the receiver must now be woken, whenever the last
    // wake-up went: to take what waits, or to learn that the reader caught up with rows that it
    // took while the reader was still behind them. False while a wake-up is on its way.
    bool CaughtUp(std::uint32_t nowMs);
    // The wake-up that Put asked for could not be sent: one is owed again.
    void WakeFailed();
    // True, with a wake-up now on its way, when one is owed and none is.
    bool TakeOwedWake();
    // Every waiting row, oldest first; none wait afterwards, and no wake-up is owed for them.
    Batch Take();
    // True once a row has been refused since the last call.
    bool TakeRefused();
    // The reports counted gone since the last call.
    std::uint64_t TakeGone();

private:
    static constexpr std::size_t kRowsPerBlock = 32;
    struct Block {
        Block *next;
        std::size_t count;
        ReadRow rows[kRowsPerBlock];
    };

    void StartWaiting(std::uint32_t nowMs);
    bool WakeDue(std::uint32_t nowMs, bool whenever);

    CRITICAL_SECTION lock_;
    Block *first_ = nullptr;
    Block *last_ = nullptr;
    std::size_t waiting_ = 0;
    std::size_t limit_;
    std::uint64_t gone_ = 0;
    bool refused_ = false;
    bool wakeOnItsWay_ = false;
    bool clockRunning_ = false; // something was put or counted since the last Take, first at:
    std::uint32_t waitingSinceMs_ = 0;
    bool caughtUp_ = false;    // no report was read since the reader last found its queue read
    bool takenUnread_ = false; // the receiver took rows before the reader caught up with them
};
