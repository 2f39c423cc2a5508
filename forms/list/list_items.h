#pragma once
// The form library's face of a report list: its columns, its items and their sub-items. Each is a
// small handle on the list, which keeps the rows in its own store.
#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace forms {

class TListView;

class TListColumn {
public:
    TListColumn(TListView &list, int index) : list_(list), index_(index) {}
    void SetCaption(const std::wstring &caption);
    void SetWidth(int width);
    // `width`, or wider where the header's text `caption` needs more to read whole.
    void SetWidthToShow(const std::wstring &caption, int width);

private:
    TListView &list_;
    int index_;
};

// Column 0 shows a row's caption, column 1 its sub-item; a column added with a field of its own
// takes its text from the list's OnCellText.
class TListColumns {
public:
    explicit TListColumns(TListView &list) : list_(list) {}
    TListColumn Add();
    // A column at the right that shows `field`.
    TListColumn Add(int field);
    void Delete(int index);
    TListColumn Column(int index) const { return TListColumn(list_, index); }
    int Count() const { return count_; }
    // The field column `index` shows; -1 when there is no such column.
    int FieldOf(int index) const;
    // The column that shows `field`, or -1.
    int IndexOf(int field) const;

    static constexpr int kCaptionField = 0;
    static constexpr int kSubItemField = 1;
    static constexpr int kMaxColumns = 16;

private:
    TListView &list_;
    int count_ = 0;
    int fields_[kMaxColumns] = {};
};

// The list holds one sub-item column beside the caption.
class TSubItems {
public:
    TSubItems(TListView &list, std::size_t index) : list_(list), index_(index) {}
    void Add(std::wstring_view text);

private:
    TListView &list_;
    std::size_t index_;
};

class TListItem {
public:
    TListItem(TListView &list, std::size_t index) : list_(list), index_(index) {}
    std::size_t Index() const { return index_; }
    std::wstring Caption() const;
    void SetCaption(std::wstring_view caption);
    TSubItems SubItems() const { return TSubItems(list_, index_); }
    void SetSelected(bool selected);
    void SetFocused(bool focused);
    void MakeVisible(bool partialOK);

private:
    TListView &list_;
    std::size_t index_;
};

class TListItems {
public:
    explicit TListItems(TListView &list) : list_(list) {}
    // Nothing once the list is full (at its row limit, or out of memory).
    std::optional<TListItem> Add();
    std::size_t Count() const;
    TListItem Item(std::size_t index) const { return TListItem(list_, index); }
    // Row `index`'s caption in place, valid until it changes; without a copy, for a look at every
    // row.
    const wchar_t *CaptionOf(std::size_t index) const;
    // The caption the row was given, whatever the user's edit made of what it shows.
    const wchar_t *OriginalCaptionOf(std::size_t index) const;

private:
    TListView &list_;
};

} // namespace forms
