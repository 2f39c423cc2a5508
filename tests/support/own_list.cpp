#include "own_list.h"

#include <commctrl.h>

namespace testing_support {

std::vector<std::wstring> ShownCaptions(HWND list) {
    std::vector<std::wstring> captions;
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        wchar_t text[64] = {};
        LVITEMW item{};
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        captions.push_back(text);
    }
    return captions;
}

int MenuCommandOf(HMENU menu, UINT first, const std::wstring &text) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t item[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), item, 128, MF_BYPOSITION);
        if (text == item)
            return static_cast<int>(GetMenuItemID(menu, i) - first);
    }
    return -1;
}

} // namespace testing_support
