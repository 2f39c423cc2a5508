// Which of the list's rows the control shows: every row is kept, and each is decided once, in the
// order the rows came, until the filters change.
#include "forms/drawing_paused.h"
#include "forms/list/list_view.h"

#include <commctrl.h>

namespace forms {

void TListView::DecideNewRows() {
    while (decided_ < rows_.Count()) {
        const RowVerdict verdict = OnFilterRow ? OnFilterRow(decided_) : RowVerdict::Shown;
        if (verdict == RowVerdict::Undecided)
            return;
        if (verdict == RowVerdict::Shown) {
            std::uint32_t *shown = shown_.Append();
            if (shown == nullptr)
                return; // no memory: the row waits, as an undecided one does
            *shown = static_cast<std::uint32_t>(decided_);
        }
        if (verdict != RowVerdict::Uncounted)
            ++counted_;
        ++decided_;
    }
}

void TListView::RowsMayBeDecided() {
    if (decided_ < rows_.Count())
        RowsChanged();
}

std::size_t TListView::FirstShownFrom(std::size_t row) const {
    std::size_t low = 0;
    std::size_t high = shown_.Count();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (shown_[middle] < row)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t TListView::LastShownUpTo(std::size_t row) const {
    const std::size_t after = FirstShownFrom(row);
    if (after < shown_.Count() && shown_[after] == row)
        return after;
    return after > 0 ? after - 1 : kNoRow;
}

std::size_t TListView::ShownIndexOf(std::size_t row) const {
    const std::size_t at = FirstShownFrom(row);
    return at < shown_.Count() && shown_[at] == row ? at : kNoRow;
}

std::size_t TListView::NearestShown(std::size_t row) const {
    const std::size_t after = FirstShownFrom(row);
    if (after == 0)
        return shown_.Count() > 0 ? 0 : kNoRow;
    if (after == shown_.Count())
        return after - 1;
    // The nearer of the two shown rows around it; the earlier one when both are as near.
    return shown_[after] - row < row - shown_[after - 1] ? after : after - 1;
}

void TListView::FiltersChanged() {
    if (handle_ == nullptr)
        return;
    // An open edit ends, kept, before its row may move.
    if (EditOpen())
        SetFocus(handle_);
    const std::size_t selected = selectedRow_ < shownCount_ && selectedRow_ < shown_.Count()
                                     ? StoreRow(selectedRow_)
                                     : kNoRow;
    // The whole view shows other rows after this: drawn once, when the view has moved.
    const DrawingPaused paused(handle_, false);
    // Both cleared in the control, at the cost of one row each, while the indexes still mean what
    // they meant.
    ReleaseSelection();
    const auto focused = static_cast<int>(SendMessageW(handle_, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
    if (IsShownRow(focused))
        SendItemState(static_cast<std::size_t>(focused), LVIS_FOCUSED, false);
    shown_.Clear();
    decided_ = 0;
    counted_ = 0;
    DecideNewRows();
    shownCount_ = shown_.Count();
    SendMessageW(handle_, LVM_SETITEMCOUNT, shownCount_, LVSICF_NOSCROLL);
    std::size_t target = kNoRow;
    if (following_)
        target = shownCount_ > 0 ? shownCount_ - 1 : kNoRow;
    else if (selected != kNoRow)
        target = NearestShown(selected);
    if (target != kNoRow) {
        SendItemState(target, LVIS_SELECTED | LVIS_FOCUSED, true);
        SendMessageW(handle_, LVM_ENSUREVISIBLE, target, FALSE);
    }
    if (OnShownRowsChanged)
        OnShownRowsChanged();
}

} // namespace forms
