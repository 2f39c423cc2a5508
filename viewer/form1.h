#pragma once
// The viewer's one window: two buttons that start and stop the hook, and the list of windows
// reported as about to be destroyed.
#include "forms/block_list.h"
#include "forms/form.h"
#include "viewer/optional_columns.h"
#include "viewer/program_names.h"
#include "viewer/report_reader.h"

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

private:
    // Message $8001; the hook library's registered number is routed here as well.
    static constexpr UINT kHookMessage = WM_APP + 1;
    // Posted by the reader when rows wait for the list.
    static constexpr UINT kRowsHandedOver = WM_APP + 2;
    static constexpr wchar_t kCaption[] = L"Form1";
    // Short enough for the title bar at the form's first width.
    static constexpr wchar_t kListFullCaption[] = L"Form1 - list full";
    static constexpr wchar_t kNotStartedCaption[] = L"Form1 - not started: hook in use";
    static constexpr UINT_PTR kStateTimer = 1;
    static constexpr UINT_PTR kLookUpTimer = 2;
    // The title changes at most this often, as the list's updates do while rows keep coming.
    static constexpr DWORD kStateIntervalMs = 100;

    void HookMessage(forms::TMessage &Message);
    void RowsHandedOver(forms::TMessage &Message);
    void AddHandedOverRows();
    void AddWindowRow(std::wstring_view ClassName, std::wstring_view Title,
                      const WindowFacts &Facts);
    void CountGone(std::uint64_t reports);
    void ShowState();
    void ShowStateSoon();
    void LookUpPrograms();
    void TimerFired(forms::TMessage &Message);
    std::size_t CellText(std::size_t row, int field, wchar_t *out, std::size_t capacity) const;
    void AddColumnChoices(HMENU menu, UINT firstCommand) const;
    void ColumnChosen(UINT choice);
    std::wstring ReadClassName(HWND Wnd);
    std::wstring ReadWindowTitle(HWND Wnd);
    bool StartHook();
    void StopHook();
    void RemoveHook();
    void AdmitHookMessages();
    static UINT LibraryMessageNumber();

    std::uint32_t hHookLib = 0;
    UINT libraryMessage_ = 0; // the number the library posts; 0 when it could not be learned
    std::size_t rowLimit_;
    // Made at the first start, ended with the window; reads every report the hook makes.
    std::unique_ptr<ReportReader> reader_;
    bool listFull_ = false;
    bool hookNotStarted_ = false;      // the last start failed, and no stop came since
    std::uint64_t goneBeforeRead_ = 0; // reports of windows that could no longer be read
    std::uint64_t goneShown_ = 0;
    bool stateTimerSet_ = false;
    DWORD stateShownMs_ = 0;
    bool lookUpTimerSet_ = false;
    DWORD lookUpTimerMs_ = 0;
    wchar_t shownCaption_[64] = L"Form1";
    // One for each row of the list, in the same order.
    forms::BlockList<RowFacts> facts_;
    ProgramNames programs_;
};

extern TForm1 *Form1;
