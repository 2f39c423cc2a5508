#include "forms/list_view.h"

#include "forms/message_guard.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <utility>

namespace forms {

namespace {

// When the control learns of new rows. Each update, drawn once, costs the control several
// milliseconds, and a window dies while its report waits in the queue, so a burst of reports
// must not make the viewer draw all the time. A row that comes after a quiet spell is shown
// within 50 ms, less than a person can see; while rows keep coming (each within 50 ms of the one
// before) the control is updated at most once per 100 ms, so no row waits much beyond that. A
// quiet queue brings the update by a timer, which may fire late by a tick; a busy one is checked
// after every message on a precise clock, as the timer waits for an empty queue.
constexpr double kQuietWaitMs = 24;
constexpr double kQuietSpellMs = 50;
constexpr double kBusyIntervalMs = 100;

double NowMs() {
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

bool StartsWithNoCase(const wchar_t *text, const wchar_t *prefix) {
    for (; *prefix != L'\0'; ++text, ++prefix) {
        if (std::towlower(*text) != std::towlower(*prefix))
            return false;
    }
    return true;
}

// Puts off drawing the control while it changes, and draws it once at the end. The control
// itself is not told (its own WM_SETREDRAW would also stop its scroll-bar bookkeeping): only
// the system stops drawing. Under Wine's default theme each scroll-bar redraw costs about 5 ms
// and one update of the list makes three.
class DrawingPaused {
public:
    explicit DrawingPaused(HWND window) : window_(window) {
        DefWindowProcW(window_, WM_SETREDRAW, FALSE, 0);
    }
    ~DrawingPaused() {
        DefWindowProcW(window_, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(window_, nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    DrawingPaused(const DrawingPaused &) = delete;
    DrawingPaused &operator=(const DrawingPaused &) = delete;

private:
    HWND window_;
};

} // namespace

void TListColumn::SetCaption(const std::wstring &caption) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t *>(caption.c_str());
    SendMessageW(list_.Handle(), LVM_SETCOLUMNW, index_, reinterpret_cast<LPARAM>(&column));
}

void TListColumn::SetWidth(int width) {
    SendMessageW(list_.Handle(), LVM_SETCOLUMNWIDTH, index_, MAKELPARAM(width, 0));
}

TListColumn TListColumns::Add() {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t *>(L"");
    column.cx = 50;
    SendMessageW(list_.Handle(), LVM_INSERTCOLUMNW, count_, reinterpret_cast<LPARAM>(&column));
    return TListColumn(list_, count_++);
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
    list_.RowsChanged();
    return TListItem(list_, *index);
}

std::size_t TListItems::Count() const {
    return list_.rows_.Count();
}

TListView::TListView(const ListViewDescription &description)
    : TControl(description.control), listDescription_(description), rows_(description.rowLimit) {}

TListView::~TListView() {
    // The header outlives this part of the object by a moment, until the control destroys it.
    if (header_ != nullptr && IsWindow(header_)) {
        SetWindowLongPtrW(header_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(headerProc_));
        Unbind(header_);
    }
}

bool TListView::CreateHandle(HWND parent, HFONT font, int id) {
    // The header is a child: with it clipped, a redraw of the rows leaves it alone.
    DWORD style = LVS_OWNERDATA | LVS_EDITLABELS | LVS_ICON | WS_CLIPCHILDREN;
    if (!listDescription_.multiSelect)
        style |= LVS_SINGLESEL;
    if (CreateChild(parent, font, id, WC_LISTVIEWW, style, WS_EX_CLIENTEDGE) == nullptr)
        return false;
    if (listDescription_.gridLines)
        SendMessageW(handle_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
    GuardHeader();
    return true;
}

void TListView::SetViewStyle(TViewStyle viewStyle) {
    static constexpr DWORD kStyles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    const auto style = static_cast<DWORD>(GetWindowLongW(handle_, GWL_STYLE));
    SetWindowLongW(
        handle_, GWL_STYLE,
        static_cast<LONG>((style & ~LVS_TYPEMASK) | kStyles[static_cast<int>(viewStyle)]));
    // The control makes its header when it first needs one, for the report view.
    GuardHeader();
}

void TListView::GuardHeader() {
    const auto header = reinterpret_cast<HWND>(SendMessageW(handle_, LVM_GETHEADER, 0, 0));
    if (header == nullptr || header == header_ || !Bind(header, static_cast<TControl *>(this)))
        return;
    header_ = header;
    headerProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HeaderProc)));
}

LRESULT CALLBACK TListView::HeaderProc(HWND header, UINT message, WPARAM wParam, LPARAM lParam) {
    // The header is the control's own child, made and destroyed by it; it goes with the list.
    auto *list = static_cast<TListView *>(static_cast<TControl *>(BoundObject(header, message)));
    const WNDPROC headerProc =
        list != nullptr && list->header_ == header
            ? list->headerProc_
            : reinterpret_cast<WNDPROC>(GetClassLongPtrW(header, GCLP_WNDPROC));
    if (!IsGenuine(header, message, lParam, nullptr))
        return 0;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(headerProc));
        Unbind(header);
        if (list != nullptr && list->header_ == header)
            list->header_ = nullptr;
    }
    return CallWindowProcW(headerProc, header, message, wParam, lParam);
}

void TListView::SetItemState(std::size_t index, UINT mask, bool value) {
    if (index >= shownCount_) {
        PendingState &pending = mask == LVIS_SELECTED ? pendingSelected_ : pendingFocused_;
        pending = {true, index, value};
        RowsChanged();
        return;
    }
    Flush();
    // Wine's single-selection owner-data list looks at every row to take the selection from the
    // others, unless none holds it: the row that does is cleared first, which costs one row.
    // (No row, or one not known, lies past every shown row.)
    if (mask == LVIS_SELECTED && value && !listDescription_.multiSelect && selectedRow_ != index &&
        selectedRow_ < shownCount_)
        SendItemState(selectedRow_, LVIS_SELECTED, false);
    SendItemState(index, mask, value);
}

void TListView::SendItemState(std::size_t index, UINT mask, bool value) {
    LVITEMW item{};
    item.stateMask = mask;
    item.state = value ? mask : 0;
    SendMessageW(handle_, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
}

void TListView::EnsureVisible(std::size_t index, bool partialOK) {
    if (index >= shownCount_) {
        pendingVisible_ = {true, index, partialOK};
        RowsChanged();
        return;
    }
    Flush();
    SendMessageW(handle_, LVM_ENSUREVISIBLE, index, partialOK);
}

void TListView::RowsChanged() {
    const double now = NowMs();
    const bool afterQuietSpell = now - lastChangeMs_ >= kQuietSpellMs;
    lastChangeMs_ = now;
    if (hasPending_)
        return;
    hasPending_ = true;
    pendingSinceMs_ = now;
    pendingAfterQuietSpell_ = afterQuietSpell;
    ArmFlushTimer();
}

double TListView::FlushDueMs() const {
    const double quietDue = pendingSinceMs_ + kQuietWaitMs;
    return pendingAfterQuietSpell_ ? quietDue : std::max(quietDue, lastFlushMs_ + kBusyIntervalMs);
}

void TListView::ArmFlushTimer() {
    if (handle_ == nullptr)
        return;
    const double wait = std::max(FlushDueMs() - NowMs(), 0.0);
    SetTimer(handle_, kFlushTimer, static_cast<UINT>(wait + 0.5), nullptr);
}

void TListView::FlushIfOverdue() {
    if (hasPending_ && NowMs() >= FlushDueMs())
        Flush();
}

void TListView::Flush() {
    if (!hasPending_ || handle_ == nullptr)
        return;
    hasPending_ = false;
    lastFlushMs_ = NowMs();
    KillTimer(handle_, kFlushTimer);
    const DrawingPaused paused(handle_);
    // Told of every row, whatever another program made the control believe meanwhile. The view
    // stays where it is: scrolling would end an edit the user has open.
    if (rows_.Count() != shownCount_) {
        shownCount_ = rows_.Count();
        SendMessageW(handle_, LVM_SETITEMCOUNT, shownCount_,
                     LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    }
    // The selection, the focus and the view move only once the user's edit has ended.
    if (EditOpen())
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
    if (pendingSelected_.set || pendingFocused_.set || pendingVisible_.set) {
        hasPending_ = true;
        pendingSinceMs_ = NowMs() - kQuietWaitMs;
        pendingAfterQuietSpell_ = true;
        ArmFlushTimer();
    }
}

void TListView::SelectionChanged(const NMLISTVIEW &change) {
    if (!(change.uChanged & LVIF_STATE) || !((change.uOldState ^ change.uNewState) & LVIS_SELECTED))
        return;
    const bool selected = (change.uNewState & LVIS_SELECTED) != 0;
    if (change.iItem < 0)
        selectedRow_ = selected ? kUnknownRow : kNoRow; // every row at once
    else if (selected)
        selectedRow_ = static_cast<std::size_t>(change.iItem);
    else if (selectedRow_ == static_cast<std::size_t>(change.iItem))
        selectedRow_ = kNoRow;
}

void TListView::EditFocusedRow() {
    const auto focused = static_cast<int>(SendMessageW(handle_, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
    if (IsShownRow(focused))
        SendMessageW(handle_, LVM_EDITLABELW, focused, 0);
}

void TListView::FillDisplayInfo(NMLVDISPINFOW &info) const {
    LVITEMW &item = info.item;
    if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0)
        return;
    const auto index = static_cast<std::size_t>(item.iItem);
    const wchar_t *text = L"";
    if (IsShownRow(item.iItem))
        text = item.iSubItem == 0   ? rows_.Caption(index)
               : item.iSubItem == 1 ? rows_.SubItem(index)
                                    : L"";
    int length = 0;
    while (text[length] != L'\0' && length < item.cchTextMax - 1)
        ++length;
    std::copy_n(text, length, item.pszText);
    item.pszText[length] = L'\0';
}

LRESULT TListView::Notify(NMHDR *header) {
    switch (header->code) {
    case LVN_GETDISPINFOW:
        FillDisplayInfo(*reinterpret_cast<NMLVDISPINFOW *>(header));
        return 0;
    case LVN_ODFINDITEMW: {
        // Typing in the list jumps to the next caption that begins with what was typed.
        auto *find = reinterpret_cast<NMLVFINDITEMW *>(header);
        if (!(find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || find->lvfi.psz == nullptr ||
            shownCount_ == 0)
            return -1;
        const std::size_t start =
            find->iStart >= 0 ? static_cast<std::size_t>(find->iStart) % shownCount_ : 0;
        for (std::size_t step = 0; step < shownCount_; ++step) {
            const std::size_t row = (start + step) % shownCount_;
            if (StartsWithNoCase(rows_.Caption(row), find->lvfi.psz))
                return static_cast<LRESULT>(row);
        }
        return -1;
    }
    case LVN_BEGINLABELEDITW:
        // Another program can ask the control to edit an item that holds no row.
        return IsShownRow(reinterpret_cast<NMLVDISPINFOW *>(header)->item.iItem) ? FALSE : TRUE;
    case LVN_ENDLABELEDITW: {
        EditEnding();
        // Labels are editable, and an edit is kept, as a list without an edit handler does.
        auto *edit = reinterpret_cast<NMLVDISPINFOW *>(header);
        if (edit->item.pszText == nullptr || !IsShownRow(edit->item.iItem))
            return FALSE;
        TListItem(*this, static_cast<std::size_t>(edit->item.iItem)).SetCaption(edit->item.pszText);
        return TRUE;
    }
    case LVN_ITEMCHANGED:
        SelectionChanged(*reinterpret_cast<NMLISTVIEW *>(header));
        return 0;
    case LVN_KEYDOWN:
        // F2 edits the focused row's caption, as in the Explorer.
        if (reinterpret_cast<NMLVKEYDOWN *>(header)->wVKey == VK_F2)
            EditFocusedRow();
        return 0;
    default:
        return 0;
    }
}

LRESULT TListView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kFlushTimer) {
        // A timer may come early, by another program's hand.
        if (hasPending_ && NowMs() < FlushDueMs())
            ArmFlushTimer();
        else
            Flush();
        return 0;
    }
    return CallControlProc(message, wParam, lParam);
}

} // namespace forms
