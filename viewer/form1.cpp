#include "viewer/form1.h"

#include "platform/handles.h"
#include "platform/user.h"
#include "viewer/form1_resource.h"
#include "viewer/window_text.h"

#include <optional>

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

TForm1::TForm1(std::size_t rowLimit) : TForm(kForm1Resource), rowLimit_(rowLimit) {
    Button1 = AddButton(kButton1Resource, [this](forms::TObject *Sender) { Button1Click(Sender); });
    Button2 = AddButton(kButton2Resource, [this](forms::TObject *Sender) { Button2Click(Sender); });
    forms::ListViewDescription list = kListView1Resource;
    list.rowLimit = rowLimit;
    ListView1 = AddListView(list);
    OnCreate = [this](forms::TObject *Sender) { FormCreate(Sender); };
    OnDestroy = [this](forms::TObject *Sender) { FormDestroy(Sender); };
    BindMessage(kHookMessage, [this](forms::TMessage &Message) { HookMessage(Message); });
    BindMessage(kRowsHandedOver, [this](forms::TMessage &Message) { RowsHandedOver(Message); });
    libraryMessage_ = LibraryMessageNumber();
    if (libraryMessage_ != 0 && libraryMessage_ != kHookMessage)
        BindMessage(libraryMessage_, [this](forms::TMessage &Message) { HookMessage(Message); });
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
}

void TForm1::HookMessage(forms::TMessage &Message) {
    // Rows the reader read before this report was handled come first.
    AddHandedOverRows();
    const HWND Wnd = platform::WindowFromValue(static_cast<std::uint32_t>(Message.WParam));
    // Title before class name: a window that dies between the two reads then gives no row,
    // rather than a row whose title was lost.
    const std::wstring Title = ReadWindowTitle(Wnd);
    const std::wstring ClassName = ReadClassName(Wnd);
    AddWindowRow(ClassName, Title);
    FlushIfOverdue();
}

void TForm1::RowsHandedOver(forms::TMessage &) {
    // Any program may post this too: it only takes what the reader has handed over.
    AddHandedOverRows();
    FlushIfOverdue();
}

void TForm1::AddHandedOverRows() {
    if (reader_ == nullptr)
        return;
    reader_->TakeRows().ForEach(
        [this](const ReadRow &row) { AddWindowRow(row.ClassName.View(), row.Title.View()); });
    // A row the hand-over refused is a row the list did not get, as if the list had refused it.
    if (reader_->TakeRefused()) {
        listFull_ = true;
        ShowState();
    }
}

std::wstring TForm1::ReadWindowTitle(HWND Wnd) {
    return ReadTitleOf(Wnd);
}

std::wstring TForm1::ReadClassName(HWND Wnd) {
    return ReadClassNameOf(Wnd);
}

void TForm1::ShowState() {
    // The title bar says why the list stopped growing, or that the hook did not start.
    const wchar_t *caption = listFull_         ? kListFullCaption
                             : hookNotStarted_ ? kNotStartedCaption
                                               : kCaption;
    if (caption == shownCaption_)
        return;
    shownCaption_ = caption;
    SetCaption(caption);
}

void TForm1::AddWindowRow(std::wstring_view ClassName, std::wstring_view Title) {
    if (IsBlank(ClassName))
        return;
    std::optional<forms::TListItem> item = ListView1->Items.Add();
    if (!item) {
        listFull_ = true;
        ShowState();
        return;
    }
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
