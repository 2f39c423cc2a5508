#pragma once
// The viewer's one window: two buttons that start and stop the hook, and the list of windows
// reported as about to be destroyed.
#include "forms/block_list.h"
#include "forms/form.h"
#include "viewer/filter_menu.h"
#include "viewer/optional_columns.h"
#include "viewer/program_names.h"
#include "viewer/report_reader.h"
#include "viewer/row_filters.h"
#include "viewer/row_finder.h"
#include "viewer/row_highlights.h"
#include "viewer/title_state.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TForm1 : public forms::TForm {
public:
    TForm1();
    // With a list that holds at most `rowLimit` rows.
    explicit TForm1(std::size_t rowLimit);

    forms::TButton *Button1;
    forms::TButton *Button2;
    forms::TListView *ListView1;

    void FormCreate(forms::TObject *Sender);
    void FormDestroy(forms::TObject *Sender);
    void Button1Click(forms::TObject *Sender);
    void Button2Click(forms::TObject *Sender);
    // Every filter taken away, the one on the viewer's own windows too: the rows of this
    // process then show as another program's would.
    void ShowEveryRow();
    const ProgramNames &Programs() const { return programs_; }

private:
    // Message $8001; the hook library's registered number is routed here as well.
    static constexpr UINT kHookMessage = WM_APP + 1;
    // Posted by the reader when rows wait for the list.
    static constexpr UINT kRowsHandedOver = WM_APP + 2;
    static constexpr UINT_PTR kStateTimer = 1;
    static constexpr UINT_PTR kLookUpTimer = 2;
    // The row menu's commands: the filters' first, then the highlights', then Find.
    static constexpr UINT kHighlightChoices = 0x80;
    static constexpr UINT kFindChoice = 0xC0;

    void HookMessage(forms::TMessage &Message);
    void RowsHandedOver(forms::TMessage &Message);
    void AddHandedOverRows();
    // `Opened`, when given, is the owner's process as the reader opened it; its handle is taken.
    void AddWindowRow(std::wstring_view ClassName, std::wstring_view Title,
                      const WindowFacts &Facts, OpenedProcess *Opened = nullptr);
    void CountGone(std::uint64_t reports);
    void ShowState();
    void ShowStateSoon();
    void LookUpPrograms();
    void TimerFired(forms::TMessage &Message);
    std::size_t CellText(std::size_t row, int field, wchar_t *out, std::size_t capacity) const;
    void AddColumnChoices(HMENU menu, UINT firstCommand) const;
    void ColumnChosen(UINT choice);
    // What the filters and highlights look at in `row`, which the list holds.
    FilteredRow FilteredFacts(std::size_t row) const;
    forms::RowVerdict FilterRow(std::size_t row) const;
    bool RowHighlighted(std::size_t row) const;
    MenuRow DescribeRow(std::size_t row) const;
    void AddRowChoices(HMENU menu, UINT firstCommand, std::size_t row);
    void RowChoiceMade(UINT choice, std::size_t row);
    void ShownRowsChanged();
    // Whether a column, filter or highlight shows or looks at whose each row's window was; the
    // reader is told whenever that may have changed.
    bool OwnersNeeded() const;
    void TellReaderWhatRowsNeed();
    std::wstring ReadClassName(HWND Wnd);
    std::wstring ReadWindowTitle(HWND Wnd);
    bool StartHook();
    void StopHook();
    // Only the button that does something now can be pressed.
    void ShowHookState();
    void RemoveHook();
    void AdmitHookMessages();
    static UINT LibraryMessageNumber();

    std::uint32_t hHookLib = 0;
    UINT libraryMessage_ = 0; // the number the library posts; 0 when it could not be learned
    std::size_t rowLimit_;
    // Made at the first start, ended with the window; reads every report the hook makes.
    std::unique_ptr<ReportReader> reader_;
    TitleState title_;
    bool stateTimerSet_ = false;
    bool lookUpTimerSet_ = false;
    DWORD lookUpTimerMs_ = 0;
    wchar_t shownCaption_[TitleState::kMaxChars] = L"Form1";
    // One for each row of the list, in the same order.
    forms::BlockList<RowFacts> facts_;
    ProgramNames programs_;
    RowFilters filters_;
    RowHighlights highlights_;
    std::unique_ptr<RowFinder> finder_;
    std::size_t rowsWhenMenuOpened_ = 0;
    DWORD ownProcess_ = GetCurrentProcessId();
};

extern TForm1 *Form1;
