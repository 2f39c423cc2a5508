// The list's context menu and what it copies: a row, or every row under a line of the column
// captions.
#include "forms/list/list_view.h"

#include "forms/clipboard_text.h"
#include "forms/own_menu.h"

#include <windowsx.h>

#include <commctrl.h>

namespace forms {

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
            return line < headerLines
                       ? HeaderText(column, out, capacity)
                       : CellText(StoreRow(first + line - headerLines), column, out, capacity);
        });
}

bool TListView::CopySelectedRow() {
    return CopyRow(static_cast<int>(SendMessageW(handle_, LVM_GETNEXTITEM, -1, LVNI_SELECTED)));
}

bool TListView::CopyRow(int row) {
    return Copied(IsShownRow(row) && CopyRows(static_cast<std::size_t>(row), 1, false));
}

bool TListView::CopyAllRows() {
    // Every row takes a moment: the pointer says so until the copy is made.
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The rows shown, also those that came since the last update.
    Flush();
    const bool copied = CopyRows(0, shownCount_, true);
    SetCursor(before);
    return Copied(copied);
}

bool TListView::Copied(bool copied) {
    // A copy the user asked for and did not get is refused as any action is.
    if (!copied)
        MessageBeep(MB_OK);
    return copied;
}

void TListView::ShowContextMenu(HWND source, LPARAM place) {
    // One at a time: a menu asked for while ours is open (a posted WM_CONTEXTMENU, the menu key)
    // would run inside it, and on its return take the open menu's hold on the list away.
    if (OwnMenuOpen())
        return;
    enum : UINT { kCopy = 1, kCopyAll, kFirstColumnChoice, kFirstRowChoice = 0x100 };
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
    // What the menu offers is what the list shows now; the selection and view wait for it.
    menuOpen_ = true;
    Flush();
    const std::size_t storeRow = IsShownRow(row) ? StoreRow(static_cast<std::size_t>(row)) : kNoRow;
    if (!onHeader) {
        AppendMenuW(menu, MF_STRING | (IsShownRow(row) ? 0u : MF_GRAYED), kCopy, L"Copy");
        AppendMenuW(menu, MF_STRING | (shownCount_ > 0 ? 0u : MF_GRAYED), kCopyAll,
                    L"Copy all rows");
        if (OnRowMenu) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            OnRowMenu(menu, kFirstRowChoice, storeRow);
        }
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
    const UINT command = TrackOwnMenu(menu, handle_, at);
    menuOpen_ = false;
    DestroyMenu(menu);
    if (command == kCopy)
        CopyRow(row);
    else if (command == kCopyAll)
        CopyAllRows();
    else if (command >= kFirstRowChoice && OnRowChosen)
        OnRowChosen(command - kFirstRowChoice, storeRow);
    else if (command >= kFirstColumnChoice && OnColumnChosen)
        OnColumnChosen(command - kFirstColumnChoice);
    // What rows asked of the selection and the view while the menu was open.
    FlushSoon();
}

} // namespace forms
