#pragma once
// A report list view. The rows live in our own compact store behind a virtual (owner-data) list
// control, and the control learns of new rows in batches rather than once per row: with a
// vertical scroll bar, every update costs the control milliseconds, and a viewer that is busy
// updating its list loses the windows that die meanwhile. Any program may send the control
// messages, so what it reports of its items is checked against the rows the store holds.
#include "forms/control.h"
#include "forms/row_store.h"

#include <commctrl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace forms {

class TListView;

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TListColumn {
public:
    TListColumn(TListView &list, int index) : list_(list), index_(index) {}
    void SetCaption(const std::wstring &caption);
    void SetWidth(int width);

private:
    TListView &list_;
    int index_;
};

class TListColumns {
public:
    explicit TListColumns(TListView &list) : list_(list) {}
    TListColumn Add();
    TListColumn Column(int index) const { return TListColumn(list_, index); }
    int Count() const { return count_; }

private:
    TListView &list_;
    int count_ = 0;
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

private:
    TListView &list_;
};

class TListView : public TControl {
public:
    explicit TListView(const ListViewDescription &description);
    ~TListView() override;

    bool CreateHandle(HWND parent, HFONT font, int id) override;
    LRESULT Notify(NMHDR *header) override;
    void FlushIfOverdue() override;

    void SetViewStyle(TViewStyle style);

    TListColumns Columns{*this};
    TListItems Items{*this};

private:
    friend class TListColumn;
    friend class TListColumns;
    friend class TSubItems;
    friend class TListItem;
    friend class TListItems;

    // States asked for rows the control does not show yet, applied when it is told of them.
    struct PendingState {
        bool set = false;
        std::size_t index = 0;
        bool value = false;
    };

    void SetItemState(std::size_t index, UINT mask, bool value);
    void SendItemState(std::size_t index, UINT mask, bool value);
    bool EditOpen() const;
    void EditEnding();
    void SelectionChanged(const NMLISTVIEW &change);
    void EditFocusedRow();
    void EnsureVisible(std::size_t index, bool partialOK);
    void RowsChanged();
    double FlushDueMs() const;
    void ArmFlushTimer();
    void Flush();
    void FillDisplayInfo(NMLVDISPINFOW &info) const;
    // An index the control reports names a row it was told of.
    bool IsShownRow(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < shownCount_;
    }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The header guards itself as the list does.
    void GuardHeader();
    static LRESULT CALLBACK HeaderProc(HWND header, UINT message, WPARAM wParam, LPARAM lParam);

    ListViewDescription listDescription_;
    HWND header_ = nullptr;
    WNDPROC headerProc_ = nullptr; // the header's own procedure, behind ours
    RowStore rows_;
    std::size_t shownCount_ = 0; // rows the control has been told of
    PendingState pendingSelected_;
    PendingState pendingFocused_;
    PendingState pendingVisible_;
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
    static constexpr std::size_t kUnknownRow = static_cast<std::size_t>(-2);
    std::size_t selectedRow_ = kNoRow; // as the control last reported it
    bool hasPending_ = false;
    double pendingSinceMs_ = 0;
    bool pendingAfterQuietSpell_ = false;
    double lastChangeMs_ = -1e9; // long ago: the first row comes after a quiet spell
    double lastFlushMs_ = -1e9;
};

} // namespace forms
