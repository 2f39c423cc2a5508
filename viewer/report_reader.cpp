#include "viewer/report_reader.h"

#include "forms/message_guard.h"
#include "hooklib/wendrel.h"
#include "viewer/window_text.h"

namespace {

constexpr wchar_t kReaderClass[] = L"TVelloranReader";
constexpr UINT kRunCommand = WM_APP + 0x100;

} // namespace

ReportReader::ReportReader(HWND receiver, UINT wakeMessage, UINT hookMessage, UINT libraryMessage,
                           std::size_t rowLimit)
    : receiver_(receiver), wakeMessage_(wakeMessage), hookMessage_(hookMessage),
      libraryMessage_(libraryMessage), rows_(rowLimit) {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ready_ == nullptr)
        return;
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    if (thread_ != nullptr)
        WaitForSingleObject(ready_, INFINITE);
}

ReportReader::~ReportReader() {
    if (thread_ != nullptr) {
        if (window_ != nullptr)
            Run(Command::Quit);
        // Waiting, this thread still answers what is sent to its windows: the reader may be
        // reading one of them.
        while (MsgWaitForMultipleObjects(1, &thread_, FALSE, INFINITE, QS_SENDMESSAGE) !=
               WAIT_OBJECT_0) {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        CloseHandle(thread_);
    }
    if (ready_ != nullptr)
        CloseHandle(ready_);
}

bool ReportReader::StartHook() {
    return Run(Command::StartHook);
}

void ReportReader::StopHook() {
    Run(Command::StopHook);
}

bool ReportReader::Run(Command command) {
    if (window_ == nullptr)
        return false;
    InterlockedExchange(&pending_, static_cast<LONG>(command));
    result_ = false;
    SendMessageW(window_, kRunCommand, 0, 0);
    return result_;
}

DWORD WINAPI ReportReader::ThreadMain(LPVOID reader) {
    static_cast<ReportReader *>(reader)->Loop();
    return 0;
}

void ReportReader::Loop() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kReaderClass;
    RegisterClassW(&windowClass);
    {
        const forms::OwnCreation creating(this);
        window_ = CreateWindowExW(0, kReaderClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    SetEvent(ready_);
    if (window_ == nullptr)
        return;
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // Only this reader's own Quit ends it; a quit that another program posts does not.
        if (got == 0 && !quitting_)
            continue;
        if (got <= 0)
            break;
        DispatchMessageW(&message);
    }
}

void ReportReader::RunPendingCommand() {
    switch (static_cast<Command>(InterlockedExchange(&pending_, 0))) {
    case Command::None:
        break;
    case Command::StartHook:
        result_ = StartCBTHook(window_);
        break;
    case Command::StopHook:
        StopCBTHook();
        break;
    case Command::Quit: {
        quitting_ = true;
        const HWND window = window_;
        const forms::OwnDestruction destroying(window);
        DestroyWindow(window);
        PostQuitMessage(0);
        break;
    }
    }
}

void ReportReader::Read(HWND Wnd) {
    // Title before class name, as the window's own handler reads them.
    ReadRow row;
    row.Title = ReadTitleOf(Wnd);
    row.ClassName = ReadClassNameOf(Wnd);
    // A window already gone has no class to read, and gives no row: nothing to hand over.
    if (row.ClassName.empty())
        return;
    if (rows_.Put(std::move(row)))
        PostMessageW(receiver_, wakeMessage_, 0, 0);
}

LRESULT CALLBACK ReportReader::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *self = static_cast<ReportReader *>(forms::BoundObject(window, message));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // The window guards itself as the form does: reports may come from any program.
    if (!forms::IsGenuine(window, message, lParam, self))
        return 0;
    if (message == self->hookMessage_ ||
        (self->libraryMessage_ != 0 && message == self->libraryMessage_)) {
        self->Read(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    switch (message) {
    case kRunCommand:
        self->RunPendingCommand();
        return 0;
    case WM_CLOSE:
        return 0; // it goes with the reader, not at another program's word
    case WM_NCDESTROY:
        forms::Unbind(window);
        self->window_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
