// The form library's face of the list: columns, items and sub-items, over the list's own store.
#include "forms/list/list_view.h"

#include <commctrl.h>

#include <algorithm>

namespace forms {

void TListColumn::SetCaption(const std::wstring &caption) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t *>(caption.c_str());
    SendMessageW(list_.Handle(), LVM_SETCOLUMNW, index_, reinterpret_cast<LPARAM>(&column));
}

void TListColumn::SetWidth(int width) {
    SendMessageW(list_.Handle(), LVM_SETCOLUMNWIDTH, index_, MAKELPARAM(width, 0));
}

void TListColumn::SetWidthToShow(const std::wstring &caption, int width) {
    // The header draws its text inside a margin of three edges on either side.
    const int text = static_cast<int>(SendMessageW(list_.Handle(), LVM_GETSTRINGWIDTHW, 0,
                                                   reinterpret_cast<LPARAM>(caption.c_str())));
    SetWidth(std::max(width, text + 6 * GetSystemMetrics(SM_CXEDGE) + 2));
}

TListColumn TListColumns::Add() {
    return Add(count_);
}

TListColumn TListColumns::Add(int field) {
    if (count_ >= kMaxColumns)
        return TListColumn(list_, count_ - 1);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t *>(L"");
    column.cx = 50;
    // Known before the control is told: it may draw the new column's cells while inserting it,
    // and a cell drawn blank then stays so until something else repaints it.
    fields_[count_++] = field;
    if (SendMessageW(list_.Handle(), LVM_INSERTCOLUMNW, count_ - 1,
                     reinterpret_cast<LPARAM>(&column)) < 0) {
        --count_;
        return TListColumn(list_, count_ - 1);
    }
    // The control draws the new column's cells only where it changes something: one inserted as
    // wide as it will stay would show blank cells until something else repaints them.
    InvalidateRect(list_.Handle(), nullptr, FALSE);
    return TListColumn(list_, count_ - 1);
}

void TListColumns::Delete(int index) {
    if (index < 0 || index >= count_ || !SendMessageW(list_.Handle(), LVM_DELETECOLUMN, index, 0))
        return;
    std::copy(fields_ + index + 1, fields_ + count_, fields_ + index);
    --count_;
}

int TListColumns::FieldOf(int index) const {
    return index >= 0 && index < count_ ? fields_[index] : -1;
}

int TListColumns::IndexOf(int field) const {
    for (int index = 0; index < count_; ++index) {
        if (fields_[index] == field)
            return index;
    }
    return -1;
}

void TSubItems::Add(std::wstring_view text) {
    if (list_.rows_.SetSubItem(index_, text))
        list_.RowsChanged();
}

std::wstring TListItem::Caption() const {
    return list_.rows_.Caption(index_);
}

void TListItem::SetCaption(std::wstring_view caption) {
    if (list_.rows_.SetCaption(index_, caption))
        list_.RowsChanged();
}

void TListItem::SetSelected(bool selected) {
    list_.SetItemState(index_, LVIS_SELECTED, selected);
}

void TListItem::SetFocused(bool focused) {
    list_.SetItemState(index_, LVIS_FOCUSED, focused);
}

void TListItem::MakeVisible(bool partialOK) {
    list_.EnsureVisible(index_, partialOK);
}

std::optional<TListItem> TListItems::Add() {
    const std::optional<std::size_t> index = list_.rows_.Append();
    if (!index)
        return std::nullopt;
    list_.RowAdded();
    return TListItem(list_, *index);
}

std::size_t TListItems::Count() const {
    return list_.rows_.Count();
}

const wchar_t *TListItems::CaptionOf(std::size_t index) const {
    return index < list_.rows_.Count() ? list_.rows_.Caption(index) : L"";
}

const wchar_t *TListItems::OriginalCaptionOf(std::size_t index) const {
    return index < list_.rows_.Count() ? list_.rows_.OriginalCaption(index) : L"";
}

} // namespace forms
