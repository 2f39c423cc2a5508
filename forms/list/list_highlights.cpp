// Rows drawn to stand out: in the tooltip's colours, which high-contrast themes set as a pair.
#include "forms/list/list_view.h"

#include <commctrl.h>

namespace forms {

namespace {

COLORREF Mix(COLORREF over, COLORREF under, int overQuarters) {
    const auto part = [&](int shift) {
        const int a = static_cast<int>((over >> shift) & 0xFF);
        const int b = static_cast<int>((under >> shift) & 0xFF);
        return static_cast<COLORREF>((a * overQuarters + b * (4 - overQuarters)) / 4) << shift;
    };
    return part(0) | part(8) | part(16);
}

} // namespace

HighlightColours HighlightColoursFor(const SystemColours &colours) {
    // The tooltip's pair, unless it is the list's own background (Wine's default colours): a row
    // would then not stand out at all, and a quarter of the selection's colour marks it instead.
    if (colours.infoBackground != colours.window)
        return {colours.infoText, colours.infoBackground};
    return {colours.windowText, Mix(colours.highlight, colours.window, 1)};
}

LRESULT TListView::CustomDraw(NMLVCUSTOMDRAW &draw) const {
    if (!highlightsOn_ || !OnRowHighlighted)
        return CDRF_DODEFAULT;
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return CDRF_DODEFAULT;
    const auto index = static_cast<int>(draw.nmcd.dwItemSpec);
    if (!IsShownRow(index) || !OnRowHighlighted(StoreRow(static_cast<std::size_t>(index))))
        return CDRF_DODEFAULT;
    // A selected row keeps the selection's look: the control draws a row it shows as selected
    // in the selection's colours, whatever colours are set here.
    const HighlightColours colours = HighlightColoursFor(
        {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_INFOBK),
         GetSysColor(COLOR_INFOTEXT), GetSysColor(COLOR_HIGHLIGHT)});
    draw.clrText = colours.text;
    draw.clrTextBk = colours.background;
    return CDRF_NEWFONT;
}

void TListView::HighlightsChanged(bool on, const std::function<bool(std::size_t row)> &changed) {
    highlightsOn_ = on;
    if (handle_ == nullptr || shownCount_ == 0)
        return;
    const auto top = static_cast<std::size_t>(SendMessageW(handle_, LVM_GETTOPINDEX, 0, 0));
    const auto perPage = static_cast<std::size_t>(SendMessageW(handle_, LVM_GETCOUNTPERPAGE, 0, 0));
    RECT client;
    GetClientRect(handle_, &client);
    // The rows in view, the one cut by the bottom edge too.
    for (std::size_t i = top; i < shownCount_ && i <= top + perPage; ++i) {
        if (!changed(StoreRow(i)))
            continue;
        RECT bounds{LVIR_BOUNDS, 0, 0, 0};
        if (!SendMessageW(handle_, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&bounds)))
            continue;
        bounds.left = client.left;
        bounds.right = client.right;
        InvalidateRect(handle_, &bounds, FALSE);
    }
}

} // namespace forms
