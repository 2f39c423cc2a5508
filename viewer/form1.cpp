#include "viewer/form1.h"

#include "platform/handles.h"
#include "platform/user.h"
#include "viewer/form1_resource.h"
#include "viewer/window_text.h"

#include <cwchar>
#include <optional>
#include <utility>

TForm1 *Form1 = nullptr;

namespace {

bool IsBlank(std::wstring_view text) {
    for (wchar_t c : text) {
        if (c > L' ')
            return false;
    }
    return true;
}

} // namespace

TForm1::TForm1() : TForm1(kListView1Resource.rowLimit) {}

TForm1::TForm1(std::size_t rowLimit)
    : TForm(kForm1Resource), rowLimit_(rowLimit), facts_(rowLimit), programs_(rowLimit) {
    Button1 = AddButton(kButton1Resource, [this](forms::TObject *Sender) { Button1Click(Sender); });
    Button2 = AddButton(kButton2Resource, [this](forms::TObject *Sender) { Button2Click(Sender); });
    forms::ListViewDescription list = kListView1Resource;
    list.rowLimit = rowLimit;
    ListView1 = AddListView(list);
    OnCreate = [this](forms::TObject *Sender) { FormCreate(Sender); };
    OnDestroy = [this](forms::TObject *Sender) { FormDestroy(Sender); };
    // Any program may post reports by the hundred thousand: the user comes first.
    BindBulkMessage(kHookMessage, [this](forms::TMessage &Message) { HookMessage(Message); });
    BindMessage(kRowsHandedOver, [this](forms::TMessage &Message) { RowsHandedOver(Message); });
    BindMessage(WM_TIMER, [this](forms::TMessage &Message) { TimerFired(Message); });
    ListView1->OnCellText = [this](std::size_t row, int field, wchar_t *out, std::size_t capacity) {
        return CellText(row, field, out, capacity);
    };
    ListView1->OnColumnsMenu = [this](HMENU menu, UINT firstCommand) {
        AddColumnChoices(menu, firstCommand);
    };
    ListView1->OnColumnChosen = [this](UINT choice) { ColumnChosen(choice); };
    ListView1->OnFilterRow = [this](std::size_t row) { return FilterRow(row); };
    ListView1->OnShownRowsChanged = [this] { ShownRowsChanged(); };
    ListView1->OnRowMenu = [this](HMENU menu, UINT firstCommand, std::size_t row) {
        AddRowChoices(menu, firstCommand, row);
    };
    ListView1->OnRowChosen = [this](UINT choice, std::size_t row) { RowChoiceMade(choice, row); };
    ListView1->OnRowHighlighted = [this](std::size_t row) { return RowHighlighted(row); };
    finder_ = std::make_unique<RowFinder>(
        *this, *ListView1, [this](std::size_t row) { return RowHighlighted(row); },
        [this] { return highlights_.AnyOn(); });
    wchar_t separator[4] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, 4) > 0)
        title_.SetThousandsSeparator(separator[0]);
    libraryMessage_ = LibraryMessageNumber();
    if (libraryMessage_ != 0 && libraryMessage_ != kHookMessage)
        BindBulkMessage(libraryMessage_,
                        [this](forms::TMessage &Message) { HookMessage(Message); });
}

void TForm1::FormCreate(forms::TObject *) {
    ListView1->SetViewStyle(forms::TViewStyle::vsReport);
    ListView1->Columns.Add();
    ListView1->Columns.Column(0).SetCaption(L" CLASS");
    ListView1->Columns.Column(0).SetWidth(130);
    ListView1->Columns.Add();
    ListView1->Columns.Column(1).SetCaption(L" TITLE");
    ListView1->Columns.Column(1).SetWidth(151);
    // The style word read before the bar is shown is written back unchanged.
    const LONG style = platform::ReadWindowStyle(ListView1->Handle());
    platform::ShowVerticalScrollBar(ListView1->Handle());
    platform::WriteWindowStyle(ListView1->Handle(), style);
    ShowHookState();
}

void TForm1::HookMessage(forms::TMessage &Message) {
    // Rows the reader read before this report was handled come first.
    AddHandedOverRows();
    const HWND Wnd = platform::WindowFromValue(static_cast<std::uint32_t>(Message.WParam));
    // Title before class name: a window that dies between the two reads then gives no row,
    // rather than a row whose title was lost.
    const std::wstring Title = ReadWindowTitle(Wnd);
    const std::wstring ClassName = ReadClassName(Wnd);
    if (ClassName.empty())
        CountGone(1);
    else
        AddWindowRow(ClassName, Title, ReadWindowFacts(Wnd));
    LookUpPrograms();
    FlushIfOverdue();
}

void TForm1::RowsHandedOver(forms::TMessage &) {
    // Any program may post this too: it only takes what the reader has handed over.
    AddHandedOverRows();
    LookUpPrograms();
    FlushIfOverdue();
}

void TForm1::AddHandedOverRows() {
    if (reader_ == nullptr)
        return;
    // How late the reader is, for the list's pace: these rows come from its queue, not this one's.
    ListView1->ReportsWaited(reader_->LatestReportWaitMs());
    const RowHandOver::Batch rows = reader_->TakeRows();
    rows.ForEach([this](ReadRow &row) {
        AddWindowRow(row.ClassName.View(), row.Title.View(), row.Facts, &row.Process);
    });
    ListView1->ReportsWaited(std::nullopt);
    if (rows.ReaderCaughtUp())
        ListView1->ReaderCaughtUp();
    // A row the hand-over refused is a row the list did not get, as if the list had refused it.
    if (reader_->TakeRefused()) {
        title_.SetListFull();
        ShowState();
    }
    CountGone(reader_->TakeGone());
}

void TForm1::CountGone(std::uint64_t reports) {
    if (reports == 0)
        return;
    title_.AddGone(reports);
    ShowStateSoon();
}

std::wstring TForm1::ReadWindowTitle(HWND Wnd) {
    return ReadTitleOf(Wnd);
}

std::wstring TForm1::ReadClassName(HWND Wnd) {
    return ReadClassNameOf(Wnd);
}

void TForm1::ShowState() {
    wchar_t caption[TitleState::kMaxChars];
    title_.Compose(caption);
    title_.Shown(GetTickCount());
    if (std::wcscmp(caption, shownCaption_) == 0)
        return;
    std::wcscpy(shownCaption_, caption);
    SetCaption(caption);
}

void TForm1::ShowStateSoon() {
    if (stateTimerSet_)
        return;
    const DWORD wait = title_.WaitBeforeShowing(GetTickCount());
    if (wait == 0) {
        ShowState();
        return;
    }
    stateTimerSet_ = SetTimer(Handle(), kStateTimer, wait, nullptr) != 0;
}

void TForm1::LookUpPrograms() {
    if (programs_.LookUp(GetTickCount())) {
        // Rows that waited for a name may be decided now.
        ListView1->RowsMayBeDecided();
        // A name shows in its column and decides a program's highlight.
        if (ListView1->Columns.IndexOf(kProgramField) >= 0 || highlights_.ByName())
            InvalidateRect(ListView1->Handle(), nullptr, FALSE);
    }
    // Names still missing are looked for again when it is next time to; processes held are let
    // go of once they end, also when no report comes.
    const DWORD interval = programs_.Missing()   ? ProgramNames::kLookUpIntervalMs
                           : programs_.Holding() ? ProgramNames::kLetGoIntervalMs
                                                 : 0;
    if (interval != 0 && (!lookUpTimerSet_ || interval < lookUpTimerMs_)) {
        lookUpTimerSet_ = SetTimer(Handle(), kLookUpTimer, interval, nullptr) != 0;
        lookUpTimerMs_ = interval;
    }
}

void TForm1::TimerFired(forms::TMessage &Message) {
    // Any program may post these too: each only does what is due anyway.
    if (Message.WParam == kStateTimer) {
        KillTimer(Handle(), kStateTimer);
        stateTimerSet_ = false;
        if (title_.Behind())
            ShowState();
    } else if (Message.WParam == kLookUpTimer) {
        KillTimer(Handle(), kLookUpTimer);
        lookUpTimerSet_ = false;
        LookUpPrograms();
    }
}

std::size_t TForm1::CellText(std::size_t row, int field, wchar_t *out, std::size_t capacity) const {
    if (row >= facts_.Count())
        return 0;
    return FormatCell(field, facts_[row], programs_, out, capacity);
}

void TForm1::AddColumnChoices(HMENU menu, UINT firstCommand) const {
    UINT command = firstCommand;
    for (const OptionalColumn &column : kOptionalColumns) {
        const bool shown = ListView1->Columns.IndexOf(column.field) >= 0;
        AppendMenuW(menu, MF_STRING | (shown ? MF_CHECKED : MF_UNCHECKED), command++,
                    column.menuText);
    }
}

void TForm1::ColumnChosen(UINT choice) {
    if (choice >= std::size(kOptionalColumns))
        return;
    const OptionalColumn &column = kOptionalColumns[choice];
    const int shownAt = ListView1->Columns.IndexOf(column.field);
    if (shownAt >= 0) {
        ListView1->Columns.Delete(shownAt);
    } else {
        forms::TListColumn added = ListView1->Columns.Add(column.field);
        added.SetCaption(column.caption);
        added.SetWidthToShow(column.caption, column.width);
    }
    TellReaderWhatRowsNeed();
}

bool TForm1::OwnersNeeded() const {
    for (const int field : {kProgramField, kProcessField, kThreadField}) {
        if (ListView1->Columns.IndexOf(field) >= 0)
            return true;
    }
    return filters_.LooksAtOwners() || highlights_.LooksAtOwners();
}

void TForm1::TellReaderWhatRowsNeed() {
    if (reader_ != nullptr)
        reader_->WantOwners(OwnersNeeded());
}

void TForm1::AddWindowRow(std::wstring_view ClassName, std::wstring_view Title,
                          const WindowFacts &Facts, OpenedProcess *Opened) {
    // A process handle that no row takes is let go of at once.
    const auto letGo = [Opened] {
        if (Opened != nullptr && Opened->Handle != nullptr)
            CloseHandle(std::exchange(Opened->Handle, nullptr));
    };
    if (IsBlank(ClassName)) {
        letGo();
        return;
    }
    // The facts first: a row is never shown without them.
    RowFacts *facts = facts_.Append();
    std::optional<forms::TListItem> item =
        facts != nullptr ? ListView1->Items.Add() : std::optional<forms::TListItem>();
    if (!item) {
        if (facts != nullptr)
            facts_.DropLast();
        letGo();
        title_.SetListFull();
        ShowState();
        return;
    }
    facts->ReadTime = Facts.ReadTime;
    facts->Window = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(Facts.Window));
    facts->ThreadId = Facts.ThreadId;
    facts->ProcessId = Facts.ProcessId;
    facts->Program = Opened != nullptr ? programs_.Adopt(Facts.ProcessId, *Opened, Facts.ReadTime)
                                       : programs_.Find(Facts.ProcessId, Facts.ReadTime);
    item->SetCaption(ClassName);
    item->SubItems().Add(Title);
    // Not while the user reads elsewhere in the list.
    if (!ListView1->Following())
        return;
    const std::size_t last = ListView1->Items.Count() - 1;
    ListView1->Items.Item(last).SetSelected(true);
    ListView1->Items.Item(last).SetFocused(true);
    ListView1->Items.Item(last).MakeVisible(true);
}

FilteredRow TForm1::FilteredFacts(std::size_t row) const {
    const RowFacts &facts = facts_[row];
    // The class as it was read: an edit changes only what the list shows.
    return {row,
            ListView1->Items.OriginalCaptionOf(row),
            facts.Program,
            facts.ProcessId != 0 && facts.ProcessId == ownProcess_,
            programs_.Name(facts.Program),
            programs_.NamePending(facts.Program)};
}

forms::RowVerdict TForm1::FilterRow(std::size_t row) const {
    // No filter: nothing of the row to look at, which counts with 200,000 rows to decide again.
    if (!filters_.AnyOn() || row >= facts_.Count())
        return forms::RowVerdict::Shown;
    return filters_.Verdict(FilteredFacts(row));
}

bool TForm1::RowHighlighted(std::size_t row) const {
    return highlights_.AnyOn() && row < facts_.Count() &&
           highlights_.Highlighted(FilteredFacts(row));
}

MenuRow TForm1::DescribeRow(std::size_t row) const {
    MenuRow described;
    if (row >= facts_.Count() || row >= ListView1->Items.Count())
        return described;
    const RowFacts &facts = facts_[row];
    described.present = true;
    described.program = programs_.Name(facts.Program);
    described.process = facts.ProcessId != 0 ? facts.Program : ProgramNames::kUnknown;
    described.processId = facts.ProcessId;
    described.className = ListView1->Items.OriginalCaptionOf(row);
    return described;
}

void TForm1::AddRowChoices(HMENU menu, UINT firstCommand, std::size_t row) {
    // "Rows so far" are the rows there when the menu opened: those that come while it is open
    // were never seen.
    rowsWhenMenuOpened_ = ListView1->Items.Count();
    const MenuRow described = DescribeRow(row);
    AddFilterChoices(menu, firstCommand, filters_, described, rowsWhenMenuOpened_);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AddHighlightChoices(menu, firstCommand + kHighlightChoices, highlights_, described);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, firstCommand + kFindChoice, L"Find...");
}

void TForm1::ShowEveryRow() {
    filters_.RemoveAll();
    ListView1->FiltersChanged();
    TellReaderWhatRowsNeed();
}

void TForm1::RowChoiceMade(UINT choice, std::size_t row) {
    if (choice == kFindChoice) {
        finder_->Open();
    } else if (choice >= kHighlightChoices) {
        const RowHighlights before = highlights_;
        if (!ApplyHighlightChoice(choice - kHighlightChoices, highlights_, DescribeRow(row))) {
            MessageBeep(MB_OK);
            return;
        }
        // Only the rows whose look changed are drawn again.
        ListView1->HighlightsChanged(highlights_.AnyOn(), [&](std::size_t shown) {
            if (shown >= facts_.Count())
                return false;
            const FilteredRow facts = FilteredFacts(shown);
            return before.Highlighted(facts) != highlights_.Highlighted(facts);
        });
    } else if (ApplyFilterChoice(choice, filters_, DescribeRow(row), rowsWhenMenuOpened_)) {
        ListView1->FiltersChanged();
    } else {
        MessageBeep(MB_OK);
    }
    TellReaderWhatRowsNeed();
}

void TForm1::ShownRowsChanged() {
    title_.SetShown(ListView1->ShownRowCount(), ListView1->CountedRowCount());
    if (title_.Behind())
        ShowStateSoon();
}
