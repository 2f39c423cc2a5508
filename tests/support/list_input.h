#pragma once
// What a user does to the viewer's list, sent as the system would send it from their input: clicks
// on rows, keys, the context menu, and what the clipboard then holds.
#include "viewer_driver.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class TestWindow;

// A real click at `row`, `x` pixels into it.
void ClickRow(const ViewerProcess &viewer, int row, int x = 20);
void RightClickRow(const ViewerProcess &viewer, int row, int x = 20);
void PressKey(const ViewerProcess &viewer, UINT key);
// A click below the rows, where the list is empty: the list has the keyboard focus (and the
// selected row its colour) once this returns true.
bool FocusTheList(const ViewerProcess &viewer);
// `key` as the user types it, to the viewer brought to the foreground, with `modifier` (a key
// such as VK_CONTROL, or 0) held around it; the viewer has handled it on return.
void TypeKey(const ViewerProcess &viewer, WORD modifier, WORD key);
// A visible dialog of the viewer's thread with `caption`, or null once `timeoutMs` passed.
HWND ViewerDialog(const ViewerProcess &viewer, const wchar_t *caption, DWORD timeoutMs = 10000);

// The pointer to the screen's far corner, where no menu opens: a menu opened from the keyboard
// under it would start at the item it points to.
void PointerAway();
// The viewer's open context menu, or null once `timeoutMs` passed without one.
HWND WaitForOpenMenu(const ViewerProcess &viewer, DWORD timeoutMs = 5000);
// The items of the list's context menu, in their order. Each filter choice is there only when the
// row has what it needs: a program name, a process (the highlight choices are there always,
// dimmed then); another program cannot read the menu's texts under Wine, so tests find an item by
// its place.
enum class RowChoice {
    Copy,
    CopyAll,
    ShowOnlyProgram,
    HideProgram,
    HideProcess,
    HideClass,
    HideRowsSoFar,
    ShowOnlyProcess,
    ShowAllRows,
    Filters,
    HighlightProgram,
    HighlightProcess,
    HighlightClass,
    Highlights,
    Find,
    Columns,
};
struct RowMenu {
    bool row = true; // opened on a row
    bool named = true;
    bool process = true;
};
// The place of `choice` in the menu, separators not counted; -1 when it is not there.
int RowMenuIndex(RowChoice choice, const RowMenu &menu = {});
// Its place counted from the menu's end, the last item 1; 0 when it is not there.
int RowMenuPlaceFromEnd(RowChoice choice, const RowMenu &menu = {});
// Chooses item `index` (separators not counted) of the open menu `menu`, and then item `subIndex`
// of the submenu it opens; true once the viewer has run it.
bool ChooseFromOpenMenu(const ViewerProcess &viewer, HWND menu, int index, int subIndex);
// Opens the list's context menu from the keyboard, on the selected row that offers what `menu`
// says, and chooses `choice` (counted from the menu's end), in a submenu its item `subIndex`.
bool ChooseFromMenuEnd(const ViewerProcess &viewer, RowChoice choice, int subIndex = -1,
                       const RowMenu &menu = {});
// Right-clicks `row` and chooses `choice`, in the Filters submenu filter `subIndex`.
bool ChooseFromRowMenu(const ViewerProcess &viewer, int row, RowChoice choice,
                       const RowMenu &menu = {}, int subIndex = -1);
// Chooses item `index` of the open menu `menu`; true once the viewer has run it.
bool ChooseFromOpenMenu(const ViewerProcess &viewer, HWND menu, int index);
// Opens the list's context menu from the keyboard (the menu key) and chooses item `index`.
bool ChooseFromContextMenu(const ViewerProcess &viewer, int index);

std::wstring ClipboardText();
void PutOnClipboard(const std::wstring &text);

// Windows of this process reported to the viewer one every `intervalMs` from a thread of its own,
// as a program destroying windows at that pace reports them, until Stop.
class ReportStream {
public:
    ReportStream(const ViewerProcess &viewer, const std::wstring &className, int count,
                 DWORD intervalMs);
    ~ReportStream();
    ReportStream(const ReportStream &) = delete;
    ReportStream &operator=(const ReportStream &) = delete;

    // Waits for the thread; the count of reports posted.
    int Stop();

private:
    static DWORD WINAPI Post(LPVOID stream);

    HWND viewer_;
    DWORD intervalMs_;
    std::vector<std::unique_ptr<TestWindow>> windows_;
    volatile LONG stop_ = 0;
    volatile LONG posted_ = 0;
    HANDLE thread_ = nullptr;
};

} // namespace testing_support
