#include "viewer/form1.h"

#include "platform/handles.h"
#include "platform/user.h"
#include "viewer/form1_resource.h"

#include <cwchar>
#include <optional>

TForm1 *Form1 = nullptr;

namespace {

constexpr int kTextBufferChars = 260;

// The twins differ only in the platform call that fills the buffer.
std::wstring ReadWindowString(HWND Wnd, int (*read)(HWND, wchar_t *, int)) {
    wchar_t buffer[kTextBufferChars] = {};
    const int n = read(Wnd, buffer, kTextBufferChars);
    if (n <= 0)
        return std::wstring();
    return std::wstring(buffer, wcsnlen(buffer, kTextBufferChars));
}

bool IsBlank(const std::wstring &text) {
    for (wchar_t c : text) {
        if (c > L' ')
            return false;
    }
    return true;
}

} // namespace

TForm1::TForm1() : TForm1(kListView1Resource.rowLimit) {}

TForm1::TForm1(std::size_t rowLimit) : TForm(kForm1Resource) {
    Button1 = AddButton(kButton1Resource, [this](forms::TObject *Sender) { Button1Click(Sender); });
    Button2 = AddButton(kButton2Resource, [this](forms::TObject *Sender) { Button2Click(Sender); });
    forms::ListViewDescription list = kListView1Resource;
    list.rowLimit = rowLimit;
    ListView1 = AddListView(list);
    OnCreate = [this](forms::TObject *Sender) { FormCreate(Sender); };
    OnDestroy = [this](forms::TObject *Sender) { FormDestroy(Sender); };
    BindMessage(kHookMessage, [this](forms::TMessage &Message) { HookMessage(Message); });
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
    const HWND Wnd = platform::WindowFromValue(static_cast<std::uint32_t>(Message.WParam));
    // Title before class name: a window that dies between the two reads then gives no row,
    // rather than a row whose title was lost.
    const std::wstring Title = ReadWindowTitle(Wnd);
    const std::wstring ClassName = ReadClassName(Wnd);
    AddWindowRow(ClassName, Title);
}

std::wstring TForm1::ReadWindowTitle(HWND Wnd) {
    return ReadWindowString(Wnd, platform::ReadWindowTextInto);
}

std::wstring TForm1::ReadClassName(HWND Wnd) {
    return ReadWindowString(Wnd, platform::ReadClassNameInto);
}

void TForm1::ShowListFull() {
    // Once: the caption says why the list stopped growing, and the rows stay as they are.
    if (listFullShown_)
        return;
    listFullShown_ = true;
    SetCaption(kListFullCaption);
}

void TForm1::AddWindowRow(const std::wstring &ClassName, const std::wstring &Title) {
    if (IsBlank(ClassName))
        return;
    std::optional<forms::TListItem> item = ListView1->Items.Add();
    if (!item) {
        ShowListFull();
        return;
    }
    item->SetCaption(ClassName);
    item->SubItems().Add(Title);
    const std::size_t last = ListView1->Items.Count() - 1;
    ListView1->Items.Item(last).SetSelected(true);
    ListView1->Items.Item(last).SetFocused(true);
    ListView1->Items.Item(last).MakeVisible(true);
}
