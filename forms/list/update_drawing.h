#pragma once
// Draws only what an update of the list changed. Drawing is put off while the control learns of
// its new rows, selection, focus and view, as each of those would draw on its own (under Wine's
// default theme a redraw of the frame and its scroll bars costs 20-30 ms, and one update would
// make three). Then the view before and after are compared: rows added below the view redraw a
// scroll bar only if its thumb moved or changed size; new rows in view and rows whose selection or
// focus changed redraw their own strips; a view that scrolled moves its old rows on screen as
// pixels, and only the rows that came into view are painted. Anything the update cannot account for
// (the client area resized, as when the scroll bar first shows, or a selection of every row at
// once) redraws the whole control.
#include <windows.h>

#include <cstddef>

namespace forms {

class UpdateDrawing {
public:
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

    // The control's row count and its selected row (kNoRow for none) as the update starts;
    // `selectionKnown` is false when the control has selected rows it did not name.
    UpdateDrawing(HWND list, std::size_t count, std::size_t selected, bool selectionKnown);
    // Draws what changed since; the same for the row count and the selection now.
    void Draw(std::size_t count, std::size_t selected, bool selectionKnown);
    ~UpdateDrawing();
    UpdateDrawing(const UpdateDrawing &) = delete;
    UpdateDrawing &operator=(const UpdateDrawing &) = delete;

private:
    struct View {
        RECT client{};
        std::size_t top = 0;
        std::size_t count = 0;
        std::size_t selected = kNoRow;
        std::size_t focused = kNoRow;
        bool known = false;
        SCROLLBARINFO bars[2]{}; // vertical, horizontal
    };

    View Look(std::size_t count, std::size_t selected, bool selectionKnown) const;
    void RedrawWhole() const;
    // The control works out its rows' size at its first paint with rows, and under Wine sets
    // both scroll bars again there, drawing each twice (about 40 ms under Wine's theme). A paint
    // into memory while drawing is paused lets it do that where nothing is drawn.
    void PaintUnseen() const;
    // What the control still had to paint when drawing was paused, which the pause forgets.
    void KeepPending();
    void DrawChildren() const;
    // The scroll bars that look otherwise now.
    void DrawChangedBars(const View &after) const;

    HWND list_;
    View before_;
    void DrawFrame() const;
    HRGN pending_ = nullptr;    // in client coordinates; null when there was none
    bool childPending_ = false; // the header or an open edit had yet to paint
    bool drawn_ = false;
};

} // namespace forms
