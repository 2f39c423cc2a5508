// How the list control learns of new rows: in batches, on a clock, with the selection, the focus
// and the view that were asked for the rows it did not show yet.
#include "forms/list/list_view.h"
#include "forms/message_guard.h"
#include "forms/list/update_drawing.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace forms {

namespace {

// The clock of the update rhythm: precise, where the timer may fire late by a tick.
double PreciseNowMs() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / ticksPerMs;
}

constexpr UINT_PTR kFlushTimer = 0x464C; // an id of our own among the control's timers

double NowMs() {
    return TListView::UpdateClock();
}

} // namespace

double (*TListView::UpdateClock)() = PreciseNowMs;

void TListView::SetItemState(std::size_t index, UINT mask, bool value) {
    // A row not decided yet: the state waits for it. (A new row has asked for an update.)
    if (index >= decided_) {
        PendingState &pending = mask == LVIS_SELECTED ? pendingSelected_ : pendingFocused_;
        pending = {true, index, value};
        return;
    }
    Flush();
    const std::size_t shown = value ? LastShownUpTo(index) : ShownIndexOf(index);
    if (shown == kNoRow || shown >= shownCount_)
        return;
    if (mask == LVIS_SELECTED && value && selectedRow_ != shown)
        ReleaseSelection();
    SendItemState(shown, mask, value);
}

void TListView::SendItemState(std::size_t index, UINT mask, bool value) {
    LVITEMW item{};
    item.stateMask = mask;
    item.state = value ? mask : 0;
    SendMessageW(handle_, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
}

void TListView::EnsureVisible(std::size_t index, bool partialOK) {
    if (index >= decided_) {
        pendingVisible_ = {true, index, partialOK};
        return;
    }
    Flush();
    const std::size_t shown = LastShownUpTo(index);
    if (shown != kNoRow && shown < shownCount_)
        SendMessageW(handle_, LVM_ENSUREVISIBLE, shown, partialOK);
}

void TListView::RowAdded() {
    // The message being handled brought the row.
    rhythm_.Late(QueuedMs(), reportsWaitedMs_);
    if (rhythm_.RowAdded(NowMs()))
        ArmFlushTimer();
}

void TListView::ReaderCaughtUp() {
    rhythm_.ElsewhereQueueRead();
    // What was due at the slower pace may be due sooner now.
    if (rhythm_.Pending())
        ArmFlushTimer();
}

void TListView::RowsChanged() {
    if (rhythm_.Changed(NowMs()))
        ArmFlushTimer();
}

// A quiet queue brings the update by a timer; a busy one is checked after every message, as the
// timer waits for an empty queue.
double TListView::TimerWaitMs() const {
    return std::max(rhythm_.DueMs(true) - NowMs(), 0.0);
}

void TListView::ArmFlushTimer() {
    if (handle_ == nullptr)
        return;
    SetTimer(handle_, kFlushTimer, static_cast<UINT>(TimerWaitMs() + 0.5), nullptr);
}

void TListView::FlushIfOverdue() {
    if (rhythm_.Pending() && NowMs() >= rhythm_.DueMs(false))
        Flush();
}

void TListView::Flush() {
    if (!rhythm_.Pending() || handle_ == nullptr)
        return;
    // A new count would change the range under a thumb the user drags, and the control would
    // put the view back where the thumb's place means in the new range on release.
    if (ThumbHeld()) {
        KillTimer(handle_, kFlushTimer);
        return;
    }
    rhythm_.Began(NowMs());
    KillTimer(handle_, kFlushTimer);
    UpdateDrawing drawing(handle_, shownCount_, selectedRow_, selectedRow_ != kUnknownRow);
    ApplyUpdate();
    drawing.Draw(shownCount_, selectedRow_, selectedRow_ != kUnknownRow);
    rhythm_.Ended(NowMs());
}

void TListView::ApplyUpdate() {
    // Told of every row shown, whatever another program made the control believe meanwhile. The
    // view stays where it is: scrolling would end an edit the user has open.
    const std::size_t countedBefore = counted_;
    DecideNewRows();
    const bool shownChanged = shown_.Count() != shownCount_;
    if (shownChanged) {
        shownCount_ = shown_.Count();
        SendMessageW(handle_, LVM_SETITEMCOUNT, shownCount_,
                     LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    }
    if ((shownChanged || counted_ != countedBefore) && OnShownRowsChanged)
        OnShownRowsChanged();
    // The selection, the focus and the view move only once the user's edit, or our menu, has
    // ended.
    if (EditOpen() || menuOpen_)
        return;
    // In the order a caller asks for them: select, focus, bring into view.
    const PendingState selected = std::exchange(pendingSelected_, {});
    const PendingState focused = std::exchange(pendingFocused_, {});
    const PendingState visible = std::exchange(pendingVisible_, {});
    if (selected.set)
        SetItemState(selected.index, LVIS_SELECTED, selected.value);
    if (focused.set)
        SetItemState(focused.index, LVIS_FOCUSED, focused.value);
    if (visible.set)
        EnsureVisible(visible.index, visible.value);
}

bool TListView::EditOpen() const {
    return SendMessageW(handle_, LVM_GETEDITCONTROL, 0, 0) != 0;
}

void TListView::EditEnding() {
    // What waited for the edit follows once the edit is gone: from the timer, rather than inside
    // the control's own notification.
    FlushSoon();
}

void TListView::FlushSoon() {
    if (rhythm_.Pending() || pendingSelected_.set || pendingFocused_.set || pendingVisible_.set) {
        rhythm_.DueNow(NowMs());
        ArmFlushTimer();
    }
}

bool TListView::ThumbHeld() const {
    // Only while the control really tracks the bar: a scroll message that another program sends
    // holds nothing.
    return thumbHeld_ && GetCapture() == handle_;
}

bool TListView::FlushTimerFired(WPARAM timer) {
    if (timer != kFlushTimer)
        return false;
    // A timer may come early, by another program's hand.
    if (rhythm_.Pending() && TimerWaitMs() > 0)
        ArmFlushTimer();
    else
        Flush();
    return true;
}

} // namespace forms
