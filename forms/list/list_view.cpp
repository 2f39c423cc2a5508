#include "forms/list/list_view.h"

#include "forms/message_guard.h"

#include <windowsx.h>

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <utility>

namespace forms {

namespace {

bool StartsWithNoCase(const wchar_t *text, const wchar_t *prefix) {
    for (; *prefix != L'\0'; ++text, ++prefix) {
        if (std::towlower(*text) != std::towlower(*prefix))
            return false;
    }
    return true;
}

} // namespace

// A cell's text into `out`, at most `capacity` characters; with `out` null, only its length.
std::size_t TListView::CopyText(const wchar_t *text, wchar_t *out, std::size_t capacity) {
    std::size_t length = 0;
    while (text[length] != L'\0')
        ++length;
    if (out == nullptr)
        return length;
    length = std::min(length, capacity);
    std::copy_n(text, length, out);
    return length;
}

TListView::TListView(const ListViewDescription &description)
    : TControl(description.control), listDescription_(description), rows_(description.rowLimit),
      shown_(description.rowLimit) {}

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

bool TListView::MovesSelection(WPARAM key) {
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_SPACE:
        return true;
    default:
        return false;
    }
}

std::size_t TListView::ReleaseSelection() {
    // Wine's single-selection owner-data list moves the selection by clearing every row it has,
    // unless none is selected: the selected row is cleared first, which costs one row. (No row,
    // or one not known, lies past every shown row.)
    if (listDescription_.multiSelect || selectedRow_ >= shownCount_)
        return kNoRow;
    const std::size_t released = selectedRow_;
    SendItemState(released, LVIS_SELECTED, false);
    return released;
}

void TListView::KeepSelection(std::size_t released) {
    // The input moved nothing (an arrow at the end, a key with no row to go to): the selection
    // stays where it was.
    if (released != kNoRow && selectedRow_ == kNoRow && released < shownCount_)
        SendItemState(released, LVIS_SELECTED, true);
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

LPARAM TListView::OntoRowLine(LPARAM place) const {
    const POINT client{GET_X_LPARAM(place), GET_Y_LPARAM(place)};
    const auto top = static_cast<int>(SendMessageW(handle_, LVM_GETTOPINDEX, 0, 0));
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    if (!IsShownRow(top) || RowAt(client) >= 0 ||
        !SendMessageW(handle_, LVM_GETITEMRECT, top, reinterpret_cast<LPARAM>(&bounds)) ||
        client.x < bounds.right)
        return place;
    const POINT inside{bounds.right - 1, client.y};
    return RowAt(inside) >= 0 ? MAKELPARAM(inside.x, inside.y) : place;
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
        length = CellText(StoreRow(static_cast<std::size_t>(item.iItem)), item.iSubItem,
                          item.pszText, static_cast<std::size_t>(item.cchTextMax) - 1);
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
    if (rows_.Count() > decided_) {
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

LRESULT TListView::Notify(NMHDR *header) {
    switch (header->code) {
    case LVN_GETDISPINFOW:
        FillDisplayInfo(*reinterpret_cast<NMLVDISPINFOW *>(header));
        return 0;
    case NM_CUSTOMDRAW:
        return CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW *>(header));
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
            if (StartsWithNoCase(rows_.Caption(StoreRow(row)), find->lvfi.psz))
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
        if (!rows_.EditCaption(StoreRow(static_cast<std::size_t>(edit->item.iItem)),
                               edit->item.pszText))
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
        if (FlushTimerFired(wParam))
            return 0;
        break;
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
        // A click on a row's line right of the last column is a click on that row, as in a log
        // viewer: the control is given it at the row's right end.
        lParam = OntoRowLine(lParam);
        const int row = RowAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (row >= 0)
            FollowRow(row);
        const std::size_t released = row >= 0 ? ReleaseSelection() : kNoRow;
        const int outerClick =
            std::exchange(rightClickedRow_, message == WM_RBUTTONDOWN ? row : kNoClick);
        const LRESULT result = CallControlProc(message, wParam, lParam);
        rightClickedRow_ = outerClick;
        KeepSelection(released);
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
    // The keys that move the selection: the control's own move costs one row, not every row.
    const bool moves = message == WM_CHAR || (message == WM_KEYDOWN && MovesSelection(wParam));
    const std::size_t released = moves ? ReleaseSelection() : kNoRow;
    const LRESULT result = CallControlProc(message, wParam, lParam);
    KeepSelection(released);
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
