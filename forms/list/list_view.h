#pragma once
// A report list view. The rows live in our own compact store behind a virtual (owner-data) list
// control, and the control learns of new rows in batches rather than once per row: with a
// vertical scroll bar, every update costs the control milliseconds, and a viewer that is busy
// updating its list loses the windows that die meanwhile. Any program may send the control
// messages, so what it reports of its items is checked against the rows the store holds.
#include "forms/control.h"
#include "forms/list/list_items.h"
#include "forms/row_store.h"
#include "forms/list/update_rhythm.h"
#include "forms/text_match.h"

#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace forms {

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// The colours of the theme that a highlighted row is drawn in, and the pair it is drawn in: the
// tooltip's, or when that is the list's own background, the window's text on a quarter of the
// selection's colour.
struct SystemColours {
    COLORREF window, windowText, infoBackground, infoText, highlight;
};
struct HighlightColours {
    COLORREF text, background;
};
HighlightColours HighlightColoursFor(const SystemColours &colours);

// Whether a row is shown. Uncounted rows are hidden and left out of the rows counted as the ones
// the filters choose from; an Undecided row is decided later.
enum class RowVerdict { Shown, Hidden, Uncounted, Undecided };

class TListView : public TControl {
public:
    explicit TListView(const ListViewDescription &description);
    ~TListView() override;

    bool CreateHandle(HWND parent, HFONT font, int id) override;
    LRESULT Notify(NMHDR *header) override;
    void FlushIfOverdue() override;
    bool Guarded() const override;
    bool ShowsBusy() const override { return true; }

    void SetViewStyle(TViewStyle style);

    // Whether new rows are brought into view. On at first; off once the user moves away from the
    // last row (a click on another row, the wheel, the scroll bar, the keys, typing to jump), and
    // on again when they come back to it (End, a click on the last row, the view scrolled to the
    // bottom). While it is off, the rows the user looks at stay where they are.
    bool Following() const { return following_; }
    // The selected row, or every row under a header line of the column captions, on the
    // clipboard. False, with a beep, when there is nothing to copy or the clipboard cannot be had.
    bool CopySelectedRow();
    bool CopyAllRows();

    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

    // Which rows are shown; unset, every row is. The list keeps every row and shows some: each is
    // decided once, in the order the rows came, when the control is next told of rows. An
    // Undecided row waits, with the rows after it, until RowsMayBeDecided, so that no row is shown
    // and then taken away without the user doing something. Only FiltersChanged decides again.
    std::function<RowVerdict(std::size_t row)> OnFilterRow;
    // The shown or counted rows changed.
    std::function<void()> OnShownRowsChanged;
    // Every row is decided again; the selected row stays selected (or the selection goes to the
    // nearest shown row) and in view, and while following the newest shown row is.
    void FiltersChanged();
    // Rows waiting for their verdict may be decided now.
    void RowsMayBeDecided();
    // The rows added until the next call come from reports read on another thread, which waited
    // `ms` in its queue; or, with nothing, from messages to this thread. The list is updated less
    // often while they are late, as it is when the messages that bring rows to its own thread
    // waited long.
    void ReportsWaited(std::optional<std::uint32_t> ms) { reportsWaitedMs_ = ms; }
    // That other thread has read its queue since the rows it handed over last: the last rows of
    // its backlog are not kept to the slower pace.
    void ReaderCaughtUp();
    // Milliseconds on one clock, for the update rhythm; a test may set its own.
    static double (*UpdateClock)();
    const UpdateRhythm &Rhythm() const { return rhythm_; }
    std::size_t ShownRowCount() const { return shownCount_; }
    // The decided rows that are not Uncounted.
    std::size_t CountedRowCount() const { return counted_; }

    // Whether `row` is drawn to stand out, in the tooltip's colours; asked only while highlights
    // are on. A selected row is drawn as selected.
    std::function<bool(std::size_t row)> OnRowHighlighted;
    // Highlights are `on` or not; of the rows in view, those for which `changed` holds are drawn
    // again, and only those.
    void HighlightsChanged(bool on, const std::function<bool(std::size_t row)> &changed);

    // The first shown row after the selected one (before it, with `down` false) for which
    // `matches` holds: the control's index, or kNoRow. The search does not wrap; with no row
    // selected it starts at the first row (the last, going up).
    std::size_t FindShownRow(bool down, const std::function<bool(std::size_t row)> &matches);
    // Whether a cell of `row` that a column shows contains what `match` looks for.
    bool RowShowsText(std::size_t row, const TextMatch &match) const;
    // Selects and focuses the shown row at the control's `index` and brings it into view, as a
    // click on it does; the list then stops following.
    void GoToShownRow(std::size_t index);
    // While `shown`, the selected row is drawn as selected also when the list is not focused.
    void ShowSelectionAlways(bool shown);

    // The text of `field` (one of a column's own) for `row`, at most `capacity` characters.
    std::function<std::size_t(std::size_t row, int field, wchar_t *out, std::size_t capacity)>
        OnCellText;
    // Adds the column choices to `menu`, with commands from `firstCommand` on; the list's and the
    // header's context menus offer them.
    std::function<void(HMENU menu, UINT firstCommand)> OnColumnsMenu;
    // The user chose the column choice `command - firstCommand`.
    std::function<void(UINT choice)> OnColumnChosen;
    // Adds the choices about `row` (kNoRow when the menu is for no row) to the list's context
    // menu, with commands from `firstCommand` on; the user chose `choice` of them for `row`.
    std::function<void(HMENU menu, UINT firstCommand, std::size_t row)> OnRowMenu;
    std::function<void(UINT choice, std::size_t row)> OnRowChosen;

    TListColumns Columns{*this};
    TListItems Items{*this};

private:
    friend class TListColumn;
    friend class TListColumns;
    friend class TSubItems;
    friend class TListItem;
    friend class TListItems;

    // States asked for rows not decided yet, applied when the control is told of them. The index
    // is a row's, not the control's.
    struct PendingState {
        bool set = false;
        std::size_t index = 0;
        bool value = false;
    };

    // `index` is a row's: the state goes to it, or when it is hidden and `value` set, to the
    // shown row before it.
    void SetItemState(std::size_t index, UINT mask, bool value);
    static bool MovesSelection(WPARAM key);
    // Clears the selected row before the control moves the selection itself; the row cleared,
    // or kNoRow. KeepSelection selects it again when the control then selected nothing.
    std::size_t ReleaseSelection();
    void KeepSelection(std::size_t released);
    void SendItemState(std::size_t index, UINT mask, bool value);
    bool EditOpen() const;
    void EditEnding();
    // What waits (rows, or the selection and view asked for them) is shown by the next timer.
    void FlushSoon();
    // True when `timer` was the update's own timer, handled.
    bool FlushTimerFired(WPARAM timer);
    bool ThumbHeld() const;
    // The shown row at `client`, or -1.
    int RowAt(POINT client) const;
    // `place` (client coordinates), or where a click there right of the last column lands on
    // its row's line: that row's right end.
    LPARAM OntoRowLine(LPARAM place) const;
    void SelectionChanged(const NMLISTVIEW &change);
    void EditFocusedRow();
    void EnsureVisible(std::size_t index, bool partialOK);
    void RowsChanged();
    // A row was appended; it also tells the rhythm how late its report is.
    void RowAdded();
    // Decides the rows that came since, in order, up to the first Undecided one.
    void DecideNewRows();
    // The row shown at the control's `index`.
    std::size_t StoreRow(std::size_t index) const { return shown_[index]; }
    // The control's index of the first shown row at or after `row`; past the last when none.
    std::size_t FirstShownFrom(std::size_t row) const;
    // The control's index of, each time kNoRow when there is none: the last shown row at or
    // before `row`; `row` itself; the shown row nearest to it.
    std::size_t LastShownUpTo(std::size_t row) const;
    std::size_t ShownIndexOf(std::size_t row) const;
    std::size_t NearestShown(std::size_t row) const;
    // How long until the pending update is due by the timer, which comes once the queue is read.
    double TimerWaitMs() const;
    void ArmFlushTimer();
    void Flush();
    // What an update tells the control, between pausing its drawing and drawing what changed.
    void ApplyUpdate();
    void FillDisplayInfo(NMLVDISPINFOW &info) const;
    LRESULT CustomDraw(NMLVCUSTOMDRAW &draw) const;
    // Cell `column` of `row` into `out`; with `out` null, only its length.
    std::size_t CellText(std::size_t row, int column, wchar_t *out, std::size_t capacity) const;
    std::size_t HeaderText(int column, wchar_t *out, std::size_t capacity) const;
    // `text` into `out`, at most `capacity` characters; with `out` null, only its length.
    static std::size_t CopyText(const wchar_t *text, wchar_t *out, std::size_t capacity);
    bool CopyRows(std::size_t first, std::size_t count, bool withHeader);
    bool CopyRow(int row);
    bool Copied(bool copied);
    // After the user's own input: following is on exactly when they are at the last row.
    void FollowFocus();
    // The user went to `row`: following is on exactly when it is the last.
    void FollowRow(int row);
    void FollowView();
    void ResumeFollowing();
    void StopFollowing();
    void ShowContextMenu(HWND source, LPARAM place);
    // An index the control reports names a row it was told of.
    bool IsShownRow(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < shownCount_ &&
               static_cast<std::size_t>(index) < shown_.Count();
    }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The header guards itself as the list does.
    void GuardHeader();
    static LRESULT CALLBACK HeaderProc(HWND header, UINT message, WPARAM wParam, LPARAM lParam);

    ListViewDescription listDescription_;
    HWND header_ = nullptr;
    WNDPROC headerProc_ = nullptr; // the header's own procedure, behind ours
    RowStore rows_;
    BlockList<std::uint32_t> shown_; // by the control's index: the row of rows_ it shows
    std::size_t decided_ = 0;        // rows decided, from the first on
    std::size_t counted_ = 0;        // decided rows not Uncounted
    std::size_t shownCount_ = 0;     // rows the control has been told of
    PendingState pendingSelected_;
    PendingState pendingFocused_;
    PendingState pendingVisible_;
    static constexpr std::size_t kUnknownRow = static_cast<std::size_t>(-2);
    std::size_t selectedRow_ = kNoRow; // as the control last reported it
    UpdateRhythm rhythm_;
    std::optional<std::uint32_t> reportsWaitedMs_;
    bool following_ = true;
    bool menuOpen_ = false;  // our context menu is open: the selection and view wait for it
    bool thumbHeld_ = false; // the user drags the scroll bar's thumb
    bool highlightsOn_ = false;
    static constexpr int kNoClick = -2;
    int rightClickedRow_ = kNoClick; // the row under a right-click the control is handling
};

} // namespace forms
