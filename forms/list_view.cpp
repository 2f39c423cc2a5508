#include "forms/list_view.h"

#include "forms/clipboard_text.h"
#include "forms/message_guard.h"
#include "forms/own_menu.h"

#include <windowsx.h>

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
// An open caption edit is the list's child and is hidden with it meanwhile: it is drawn again
// too, or it would show nothing of what is typed.
class DrawingPaused {
public:
    DrawingPaused(HWND window, bool withChildren) : window_(window), withChildren_(withChildren) {
        DefWindowProcW(window_, WM_SETREDRAW, FALSE, 0);
    }
    ~DrawingPaused() {
        DefWindowProcW(window_, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(window_, nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW |
                         (withChildren_ ? RDW_ALLCHILDREN : 0));
    }
    DrawingPaused(const DrawingPaused &) = delete;
    DrawingPaused &operator=(const DrawingPaused &) = delete;

private:
    HWND window_;
    bool withChildren_;
};

// A cell's text into `out`, at most `capacity` characters; with `out` null, only its length.
std::size_t CopyText(const wchar_t *text, wchar_t *out, std::size_t capacity) {
    std::size_t length = 0;
    while (text[length] != L'\0')
        ++length;
    if (out == nullptr)
        return length;
    length = std::min(length, capacity);
    std::copy_n(text, length, out);
    return length;
}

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
    return Add(count_);
}

TListColumn TListColumns::Add(int field) {
    if (count_ >= kMaxColumns)
        return TListColumn(list_, count_ - 1);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t *>(L"");
    column.cx = 50;
    if (SendMessageW(list_.Handle(), LVM_INSERTCOLUMNW, count_, reinterpret_cast<LPARAM>(&column)) <
        0)
        return TListColumn(list_, count_ - 1);
    fields_[count_] = field;
    return TListColumn(list_, count_++);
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
    // Drawn off screen first, so that a flood of rows never shows the list blank.
    DWORD exStyle = LVS_EX_DOUBLEBUFFER;
    if (listDescription_.gridLines)
        exStyle |= LVS_EX_GRIDLINES;
    if (listDescription_.rowSelect)
        exStyle |= LVS_EX_FULLROWSELECT;
    SendMessageW(handle_, LVM_SETEXTENDEDLISTVIEWSTYLE, exStyle, exStyle);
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

bool TListView::Guarded() const {
    const auto header = reinterpret_cast<HWND>(SendMessageW(handle_, LVM_GETHEADER, 0, 0));
    return header == nullptr || header == header_;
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
    // A new count would change the range under a thumb the user drags, and the control would
    // put the view back where the thumb's place means in the new range on release.
    if (ThumbHeld()) {
        KillTimer(handle_, kFlushTimer);
        return;
    }
    hasPending_ = false;
    lastFlushMs_ = NowMs();
    KillTimer(handle_, kFlushTimer);
    const bool editOpen = EditOpen();
    const DrawingPaused paused(handle_, editOpen);
    // Told of every row, whatever another program made the control believe meanwhile. The view
    // stays where it is: scrolling would end an edit the user has open.
    if (rows_.Count() != shownCount_) {
        shownCount_ = rows_.Count();
        SendMessageW(handle_, LVM_SETITEMCOUNT, shownCount_,
                     LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    }
    // The selection, the focus and the view move only once the user's edit, or our menu, has
    // ended.
    if (editOpen || menuOpen_)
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
    if (hasPending_ || pendingSelected_.set || pendingFocused_.set || pendingVisible_.set) {
        hasPending_ = true;
        pendingSinceMs_ = NowMs() - kQuietWaitMs;
        pendingAfterQuietSpell_ = true;
        ArmFlushTimer();
    }
}

bool TListView::ThumbHeld() const {
    // Only while the control really tracks the bar: a scroll message that another program sends
    // holds nothing.
    return thumbHeld_ && GetCapture() == handle_;
}

int TListView::RowAt(POINT client) const {
    LVHITTESTINFO hit{};
    hit.pt = client;
    const auto row =
        static_cast<int>(SendMessageW(handle_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return (hit.flags & LVHT_ONITEM) && IsShownRow(row) ? row : -1;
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
    std::size_t length = 0;
    if (IsShownRow(item.iItem))
        length = CellText(static_cast<std::size_t>(item.iItem), item.iSubItem, item.pszText,
                          static_cast<std::size_t>(item.cchTextMax) - 1);
    item.pszText[length] = L'\0';
}

std::size_t TListView::CellText(std::size_t row, int column, wchar_t *out,
                                std::size_t capacity) const {
    const int field = Columns.FieldOf(column);
    if (field != TListColumns::kCaptionField && field != TListColumns::kSubItemField) {
        if (field < 0 || !OnCellText)
            return 0;
        return OnCellText(row, field, out, capacity);
    }
    return CopyText(field == TListColumns::kCaptionField ? rows_.Caption(row) : rows_.SubItem(row),
                    out, capacity);
}

std::size_t TListView::HeaderText(int column, wchar_t *out, std::size_t capacity) const {
    wchar_t caption[64] = {};
    LVCOLUMNW query{};
    query.mask = LVCF_TEXT;
    query.pszText = caption;
    query.cchTextMax = 64;
    SendMessageW(handle_, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&query));
    // The captions are set off by a leading space on screen, not in a copy.
    const wchar_t *text = caption;
    while (*text == L' ')
        ++text;
    return CopyText(text, out, capacity);
}

bool TListView::CopyRows(std::size_t first, std::size_t count, bool withHeader) {
    const std::size_t headerLines = withHeader ? 1 : 0;
    return CopyLinesToClipboard(
        handle_, count + headerLines, Columns.Count(),
        [&](std::size_t line, int column, wchar_t *out, std::size_t capacity) {
            return line < headerLines ? HeaderText(column, out, capacity)
                                      : CellText(first + line - headerLines, column, out, capacity);
        });
}

bool TListView::CopySelectedRow() {
    return CopyRow(static_cast<int>(SendMessageW(handle_, LVM_GETNEXTITEM, -1, LVNI_SELECTED)));
}

bool TListView::CopyRow(int row) {
    return Copied(IsShownRow(row) && CopyRows(static_cast<std::size_t>(row), 1, false));
}

bool TListView::CopyAllRows() {
    return Copied(CopyRows(0, rows_.Count(), true));
}

bool TListView::Copied(bool copied) {
    // A copy the user asked for and did not get is refused as any action is.
    if (!copied)
        MessageBeep(MB_OK);
    return copied;
}

void TListView::FollowRow(int row) {
    if (static_cast<std::size_t>(row) + 1 == shownCount_)
        ResumeFollowing();
    else
        StopFollowing();
}

void TListView::FollowFocus() {
    const auto focused = static_cast<int>(SendMessageW(handle_, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
    if (shownCount_ == 0 || focused == static_cast<int>(shownCount_) - 1)
        ResumeFollowing();
    else
        StopFollowing();
}

void TListView::FollowView() {
    const auto top = static_cast<std::size_t>(SendMessageW(handle_, LVM_GETTOPINDEX, 0, 0));
    const auto perPage = static_cast<std::size_t>(SendMessageW(handle_, LVM_GETCOUNTPERPAGE, 0, 0));
    if (top + perPage >= shownCount_)
        ResumeFollowing();
    else
        StopFollowing();
}

void TListView::ResumeFollowing() {
    if (following_)
        return;
    following_ = true;
    // Rows that came while the user was away and still wait for an update: the newest of them
    // is where following picks up.
    if (rows_.Count() > shownCount_) {
        const std::size_t newest = rows_.Count() - 1;
        pendingSelected_ = {true, newest, true};
        pendingFocused_ = {true, newest, true};
        pendingVisible_ = {true, newest, true};
        RowsChanged();
    }
}

void TListView::StopFollowing() {
    following_ = false;
    // What was asked for the newest row before the user moved away is not done after it.
    pendingSelected_ = {};
    pendingFocused_ = {};
    pendingVisible_ = {};
}

void TListView::ShowContextMenu(HWND source, LPARAM place) {
    enum : UINT { kCopy = 1, kCopyAll, kFirstColumnChoice };
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return;
    const bool onHeader = source == header_ && header_ != nullptr;
    const bool fromKeyboard = place == -1;
    POINT at{GET_X_LPARAM(place), GET_Y_LPARAM(place)};
    // The menu acts on the row it was opened for, whatever rows come while it is open: the row
    // clicked, or from the keyboard the selected one.
    int row = -1;
    if (fromKeyboard) {
        row = static_cast<int>(SendMessageW(handle_, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
    } else if (rightClickedRow_ != kNoClick) {
        // Within the right-click's own handling: the row under the click, wherever the pointer
        // was when the control asked for the menu.
        row = rightClickedRow_;
    } else if (!onHeader) {
        POINT client = at;
        ScreenToClient(handle_, &client);
        row = RowAt(client);
    }
    if (!onHeader) {
        AppendMenuW(menu, MF_STRING | (IsShownRow(row) ? 0u : MF_GRAYED), kCopy, L"Copy");
        AppendMenuW(menu, MF_STRING | (rows_.Count() > 0 ? 0u : MF_GRAYED), kCopyAll,
                    L"Copy all rows");
    }
    if (OnColumnsMenu) {
        if (onHeader) {
            OnColumnsMenu(menu, kFirstColumnChoice);
        } else if (HMENU columns = CreatePopupMenu()) {
            OnColumnsMenu(columns, kFirstColumnChoice);
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(columns), L"Columns");
        }
    }
    if (fromKeyboard) {
        // At the selected row, or at the list's corner when it is not in view.
        RECT bounds{LVIR_LABEL, 0, 0, 0};
        RECT client;
        GetClientRect(handle_, &client);
        if (!IsShownRow(row) ||
            !SendMessageW(handle_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds)) ||
            bounds.top < 0 || bounds.top >= client.bottom)
            bounds = {0, 0, 0, 0};
        at = {bounds.left, bounds.bottom};
        ClientToScreen(handle_, &at);
    }
    menuOpen_ = true;
    const UINT command = TrackOwnMenu(menu, handle_, at);
    menuOpen_ = false;
    DestroyMenu(menu);
    if (command == kCopy)
        CopyRow(row);
    else if (command == kCopyAll)
        CopyAllRows();
    else if (command >= kFirstColumnChoice && OnColumnChosen)
        OnColumnChosen(command - kFirstColumnChoice);
    // What rows asked of the selection and the view while the menu was open.
    FlushSoon();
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
        // An edit the store has no room for is not kept, and the control is told so.
        if (!rows_.SetCaption(static_cast<std::size_t>(edit->item.iItem), edit->item.pszText))
            return FALSE;
        RowsChanged();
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
    switch (message) {
    case WM_TIMER:
        if (wParam != kFlushTimer)
            break;
        // A timer may come early, by another program's hand.
        if (hasPending_ && NowMs() < FlushDueMs())
            ArmFlushTimer();
        else
            Flush();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (wParam == 'C' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
            CopySelectedRow();
            return 0;
        }
        if (wParam == VK_APPS || (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0)) {
            ShowContextMenu(handle_, -1);
            return 0;
        }
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // The menu was opened at the key's press; its release would open it again.
        if (wParam == VK_APPS || (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0))
            return 0;
        break;
    case WM_CONTEXTMENU:
        ShowContextMenu(reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        // A click on a row decides following before the control handles it: the control may
        // run a loop of its own meanwhile (a drag's, the context menu's) in which rows arrive,
        // and none of them may take the selection from the row clicked.
        const int row = RowAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (row >= 0)
            FollowRow(row);
        const int outerClick =
            std::exchange(rightClickedRow_, message == WM_RBUTTONDOWN ? row : kNoClick);
        const LRESULT result = CallControlProc(message, wParam, lParam);
        rightClickedRow_ = outerClick;
        if (row < 0)
            FollowFocus();
        return result;
    }
    case WM_VSCROLL:
        if (LOWORD(wParam) == SB_THUMBTRACK)
            thumbHeld_ = true;
        break;
    default:
        break;
    }
    const LRESULT result = CallControlProc(message, wParam, lParam);
    // The user's own moves decide whether the list follows the newest row.
    switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR:
        FollowFocus();
        break;
    case WM_MOUSEWHEEL:
        FollowView();
        break;
    case WM_VSCROLL:
        // While the thumb is held its place is not yet the user's choice: it is on release.
        if (LOWORD(wParam) == SB_THUMBTRACK && ThumbHeld())
            break;
        if (LOWORD(wParam) == SB_ENDSCROLL || LOWORD(wParam) == SB_THUMBPOSITION)
            thumbHeld_ = false;
        FollowView();
        if (!thumbHeld_)
            FlushSoon();
        break;
    default:
        break;
    }
    return result;
}

} // namespace forms
