#include "forms/list/update_drawing.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <type_traits>

namespace forms {

namespace {

// A drawing object that a handle deletes on every path.
template <class Handle> class GdiObject {
public:
    explicit GdiObject(Handle object) : object_(object) {}
    ~GdiObject() {
        if (object_ != nullptr)
            DeleteObject(object_);
    }
    GdiObject(const GdiObject &) = delete;
    GdiObject &operator=(const GdiObject &) = delete;
    Handle get() const { return object_; }

private:
    Handle object_;
};

using Bitmap = GdiObject<HBITMAP>;

class Region : public GdiObject<HRGN> {
public:
    Region() : GdiObject(CreateRectRgn(0, 0, 0, 0)) {}
    explicit Region(const RECT &rect) : GdiObject(CreateRectRgnIndirect(&rect)) {}
    void Add(HRGN other) { CombineRgn(get(), get(), other, RGN_OR); }
    void Add(const RECT &rect) {
        const Region added(rect);
        Add(added.get());
    }
};

} // namespace

UpdateDrawing::UpdateDrawing(HWND list, std::size_t count, std::size_t selected,
                             bool selectionKnown)
    : list_(list), before_(Look(count, selected, selectionKnown)) {
    KeepPending();
    // Only the system stops drawing: the control's own WM_SETREDRAW would also stop its
    // scroll-bar bookkeeping.
    DefWindowProcW(list_, WM_SETREDRAW, FALSE, 0);
}

UpdateDrawing::~UpdateDrawing() {
    if (!drawn_) {
        DefWindowProcW(list_, WM_SETREDRAW, TRUE, 0);
        RedrawWhole();
    }
    if (pending_ != nullptr)
        DeleteObject(pending_);
}

UpdateDrawing::View UpdateDrawing::Look(std::size_t count, std::size_t selected,
                                        bool selectionKnown) const {
    View view;
    GetClientRect(list_, &view.client);
    view.top = static_cast<std::size_t>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
    view.count = count;
    view.selected = selected;
    view.known = selectionKnown;
    const LRESULT focused =
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
    view.focused = focused >= 0 ? static_cast<std::size_t>(focused) : kNoRow;
    const LONG objects[] = {OBJID_VSCROLL, OBJID_HSCROLL};
    for (int bar = 0; bar < 2; ++bar) {
        view.bars[bar].cbSize = sizeof(SCROLLBARINFO);
        if (!GetScrollBarInfo(list_, objects[bar], &view.bars[bar]))
            view.bars[bar] = SCROLLBARINFO{};
    }
    return view;
}

void UpdateDrawing::KeepPending() {
    Region region;
    if (GetUpdateRgn(list_, region.get(), FALSE) > NULLREGION) {
        pending_ = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(pending_, region.get(), nullptr, RGN_COPY);
    }
    for (HWND child = GetWindow(list_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        childPending_ |= GetUpdateRect(child, nullptr, FALSE) != FALSE;
}

void UpdateDrawing::PaintUnseen() const {
    const HDC screen = GetDC(list_);
    if (screen == nullptr)
        return;
    const std::unique_ptr<std::remove_pointer_t<HDC>, decltype(&DeleteDC)> memory(
        CreateCompatibleDC(screen), &DeleteDC);
    const Bitmap bitmap(CreateCompatibleBitmap(screen, 1, 1));
    ReleaseDC(list_, screen);
    if (memory == nullptr || bitmap.get() == nullptr)
        return;
    const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    SendMessageW(list_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.get()), PRF_CLIENT);
    SelectObject(memory.get(), previous);
}

void UpdateDrawing::RedrawWhole() const {
    RedrawWindow(list_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    DrawChildren();
}

void UpdateDrawing::DrawChildren() const {
    // The pause forgot what the header had yet to paint; an open caption edit is drawn again in
    // any case, or it would show nothing of what is typed meanwhile.
    const auto edit = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETEDITCONTROL, 0, 0));
    for (HWND child = GetWindow(list_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if ((childPending_ || child == edit) && IsWindowVisible(child))
            RedrawWindow(child, nullptr, nullptr,
                         RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

void UpdateDrawing::DrawFrame() const {
    // What the window had yet to paint reaches into the frame as a rule (a window over the list
    // went away, the list was resized), and the pause forgot the frame's part: the frame, outside
    // the client area, is marked again.
    RECT window;
    GetWindowRect(list_, &window);
    MapWindowPoints(nullptr, list_, reinterpret_cast<POINT *>(&window), 2);
    RECT client;
    GetClientRect(list_, &client);
    const Region frame(window);
    const Region inside(client);
    CombineRgn(frame.get(), frame.get(), inside.get(), RGN_DIFF);
    RedrawWindow(list_, nullptr, frame.get(), RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
}

void UpdateDrawing::DrawChangedBars(const View &after) const {
    for (int bar = 0; bar < 2; ++bar) {
        const SCROLLBARINFO &was = before_.bars[bar], &is = after.bars[bar];
        if (EqualRect(&was.rcScrollBar, &is.rcScrollBar) && was.dxyLineButton == is.dxyLineButton &&
            was.xyThumbTop == is.xyThumbTop && was.xyThumbBottom == is.xyThumbBottom &&
            std::equal(std::begin(was.rgstate), std::end(was.rgstate), std::begin(is.rgstate)))
            continue;
        // A bar that has a range to scroll is drawn alone by setting what it holds again: under
        // Wine's theme, the frame's redraw costs both bars and the border, twice the time.
        static constexpr int kBars[] = {SB_VERT, SB_HORZ};
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        if (GetScrollInfo(list_, kBars[bar], &info) && info.nPage > 0 &&
            static_cast<long long>(info.nMax) - info.nMin + 1 >
                static_cast<long long>(info.nPage)) {
            SetScrollInfo(list_, kBars[bar], &info, TRUE);
            continue;
        }
        // In client coordinates: the frame, outside the client area.
        RECT place = is.rcScrollBar;
        MapWindowPoints(nullptr, list_, reinterpret_cast<POINT *>(&place), 2);
        const Region changed(place);
        RedrawWindow(list_, nullptr, changed.get(), RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
    }
}

void UpdateDrawing::Draw(std::size_t count, std::size_t selected, bool selectionKnown) {
    if (drawn_)
        return;
    drawn_ = true;
    if (before_.count == 0 && count > 0)
        PaintUnseen();
    DefWindowProcW(list_, WM_SETREDRAW, TRUE, 0);
    // The control's scroll moved the thumb while drawing was paused, and the system then marked
    // the whole frame to be painted: what changed is marked below, and nothing else.
    RedrawWindow(list_, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN);
    const View after = Look(count, selected, selectionKnown);
    if (!before_.known || !after.known || !EqualRect(&before_.client, &after.client) ||
        after.count < before_.count) {
        RedrawWhole();
        return;
    }
    Region changed;
    if (pending_ != nullptr)
        changed.Add(pending_);
    RECT top{};
    top.left = LVIR_BOUNDS;
    if (after.count > 0 && after.top < after.count &&
        SendMessageW(list_, LVM_GETITEMRECT, after.top, reinterpret_cast<LPARAM>(&top)) &&
        top.bottom > top.top) {
        const long long rowHeight = top.bottom - top.top;
        // Below the header, as wide as the client: a selected row's colour and the grid lines
        // reach past the last column.
        const RECT rows{after.client.left, std::max(top.top, after.client.top), after.client.right,
                        after.client.bottom};
        const auto addRow = [&](std::size_t row) {
            if (row >= after.count || row < after.top)
                return false;
            const long long y = rows.top + static_cast<long long>(row - after.top) * rowHeight;
            if (y >= rows.bottom)
                return false;
            changed.Add(RECT{rows.left, static_cast<LONG>(y), rows.right,
                             static_cast<LONG>(std::min<long long>(y + rowHeight, rows.bottom))});
            return true;
        };
        if (after.top != before_.top) {
            const long long shift =
                (static_cast<long long>(before_.top) - static_cast<long long>(after.top)) *
                rowHeight;
            if (std::llabs(shift) < rows.bottom - rows.top) {
                // What waited to be painted moves with the rows, wherever the system puts it.
                if (pending_ != nullptr) {
                    Region moved;
                    CombineRgn(moved.get(), pending_, nullptr, RGN_COPY);
                    OffsetRgn(moved.get(), 0, static_cast<int>(shift));
                    changed.Add(moved.get());
                }
                ScrollWindowEx(list_, 0, static_cast<int>(shift), &rows, &rows, nullptr, nullptr,
                               SW_INVALIDATE | SW_ERASE);
            } else {
                changed.Add(rows);
            }
        }
        for (std::size_t row = std::max(before_.count, after.top); addRow(row); ++row) {
        }
        if (before_.selected != after.selected) {
            addRow(before_.selected);
            addRow(after.selected);
        }
        if (before_.focused != after.focused) {
            addRow(before_.focused);
            addRow(after.focused);
        }
    }
    InvalidateRgn(list_, changed.get(), TRUE);
    if (pending_ != nullptr)
        DrawFrame();
    DrawChangedBars(after);
    RedrawWindow(list_, nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
    DrawChildren();
}

} // namespace forms
