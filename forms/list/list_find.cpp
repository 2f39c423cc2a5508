// Finding rows: the next shown row that matches, from the selected one, and going to it.
#include "forms/list/list_view.h"

#include <commctrl.h>

namespace forms {

std::size_t TListView::FindShownRow(bool down,
                                    const std::function<bool(std::size_t row)> &matches) {
    // The rows shown, also those that came since the last update.
    Flush();
    if (shownCount_ == 0)
        return kNoRow;
    const auto selected =
        static_cast<int>(SendMessageW(handle_, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
    if (down) {
        for (std::size_t i = IsShownRow(selected) ? static_cast<std::size_t>(selected) + 1 : 0;
             i < shownCount_; ++i) {
            if (matches(StoreRow(i)))
                return i;
        }
        return kNoRow;
    }
    for (std::size_t i = IsShownRow(selected) ? static_cast<std::size_t>(selected) : shownCount_;
         i-- > 0;) {
        if (matches(StoreRow(i)))
            return i;
    }
    return kNoRow;
}

bool TListView::RowShowsText(std::size_t row, const TextMatch &match) const {
    // As much of a cell as a copy of it holds.
    constexpr std::size_t kCellChars = 1024;
    wchar_t cell[kCellChars];
    for (int column = 0; column < Columns.Count(); ++column) {
        const int field = Columns.FieldOf(column);
        const wchar_t *text = cell;
        std::size_t length = 0;
        if (field == TListColumns::kCaptionField || field == TListColumns::kSubItemField) {
            // The row's own texts, read where they are.
            text = field == TListColumns::kCaptionField ? rows_.Caption(row) : rows_.SubItem(row);
            while (text[length] != L'\0' && length < kCellChars)
                ++length;
        } else {
            length = CellText(row, column, cell, kCellChars);
        }
        if (match.In(text, length))
            return true;
    }
    return false;
}

void TListView::GoToShownRow(std::size_t index) {
    Flush();
    if (index >= shownCount_)
        return;
    StopFollowing();
    if (selectedRow_ != index)
        ReleaseSelection();
    SendItemState(index, LVIS_SELECTED | LVIS_FOCUSED, true);
    SendMessageW(handle_, LVM_ENSUREVISIBLE, index, FALSE);
}

void TListView::ShowSelectionAlways(bool shown) {
    if (handle_ == nullptr)
        return;
    const auto style = static_cast<DWORD>(GetWindowLongW(handle_, GWL_STYLE));
    const DWORD wanted = shown ? style | LVS_SHOWSELALWAYS : style & ~LVS_SHOWSELALWAYS;
    if (wanted == style)
        return;
    SetWindowLongW(handle_, GWL_STYLE, static_cast<LONG>(wanted));
    // The selected row is drawn otherwise now.
    const auto selected =
        static_cast<int>(SendMessageW(handle_, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
    if (IsShownRow(selected))
        SendMessageW(handle_, LVM_REDRAWITEMS, selected, selected);
}

} // namespace forms
