#include "viewer/report_reader.h"

#include "forms/message_guard.h"
#include "hooklib/wendrel.h"
#include "viewer/window_text.h"

namespace {

constexpr wchar_t kReaderClass[] = L"TVelloranReader";
constexpr UINT kRunCommand = WM_APP + 0x100;
constexpr UINT_PTR kWakeRetryTimer = 1;
// A refused wake-up is tried again at this pace until one is taken.
constexpr UINT kWakeRetryMs = 50;
// A command the reader does not answer within this long is given up (a reader that is held).
constexpr DWORD kCommandTimeoutMs = 5000;
// How long the queue stays empty before the reader counts it read. On Windows a wait this short
// lasts until the next tick of the system clock, up to about 16 ms.
constexpr DWORD kQuietMs = 2;
// Reading whose another program's window was takes at least this long, every time, where it is a
// call into another process (Wine's server: tens of microseconds) rather than a read of memory
// (Windows: well under one).
constexpr LONGLONG kCostlyOwnerReadUs = 2;

} // namespace

BOOL(WINAPI *ReportReader::PostWakeUp)(HWND, UINT, WPARAM, LPARAM) = PostMessageW;

ReportReader::ReportReader(HWND receiver, UINT wakeMessage, UINT hookMessage, UINT libraryMessage,
                           std::size_t rowLimit)
    : receiver_(receiver), wakeMessage_(wakeMessage), hookMessage_(hookMessage),
      libraryMessage_(libraryMessage), rows_(rowLimit) {
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency))
        ticksPerSecond_ = frequency.QuadPart;
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ready_ == nullptr)
        return;
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    if (thread_ != nullptr)
        WaitForSingleObject(ready_, INFINITE);
}

ReportReader::~ReportReader() {
    End(INFINITE);
    if (ready_ != nullptr)
        CloseHandle(ready_);
}

bool ReportReader::End(DWORD timeoutMs) {
    if (thread_ == nullptr)
        return true;
    // One deadline for both steps: the command and the wait for the thread share the budget.
    const DWORD start = GetTickCount();
    const auto left = [&]() -> DWORD {
        const DWORD waited = GetTickCount() - start;
        return timeoutMs == INFINITE ? INFINITE : waited >= timeoutMs ? 0 : timeoutMs - waited;
    };
    bool answered = true;
    if (window_ != nullptr)
        Run(Command::Quit, left(), answered);
    // Waiting, this thread still answers what is sent to its windows.
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &thread_, FALSE, left(), QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0)
            break;
        if (woke != WAIT_OBJECT_0 + 1)
            return false;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(thread_);
    thread_ = nullptr;
    return true;
}

bool ReportReader::StartHook() {
    bool answered = false;
    return Run(Command::StartHook, kCommandTimeoutMs, answered);
}

bool ReportReader::StopHook() {
    bool answered = false;
    Run(Command::StopHook, kCommandTimeoutMs, answered);
    return answered;
}

bool ReportReader::Run(Command command, DWORD timeoutMs, bool &answered) {
    answered = false;
    if (window_ == nullptr)
        return false;
    // Cleared before the command is published: a command message that another program sends in
    // between runs it, and its result must stand.
    result_ = false;
    InterlockedExchange(&pending_, static_cast<LONG>(command));
    DWORD_PTR ignored = 0;
    answered =
        SendMessageTimeoutW(window_, kRunCommand, 0, 0, SMTO_NORMAL, timeoutMs, &ignored) != 0;
    if (!answered)
        InterlockedCompareExchange(&pending_, 0, static_cast<LONG>(command));
    return answered && result_;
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
        // Messages that are no report, which any program may post without end, keep the queue
        // from ever being quiet: what was read waits no longer than while reports come.
        if (rows_.Overdue(GetTickCount()))
            Wake();
        // A queue found read is told before the thread waits (it costs a look only then): rows
        // handed over while the reader was behind are otherwise kept to the slower pace.
        BOOL got = PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
        if (got)
            got = message.message != WM_QUIT;
        else {
            queueFoundEmpty_ = true;
            // Told only once no report came for a moment: in a flood the reader catches up many
            // times a second, and each wake-up it sent set the window's thread to work beside it.
            if (MsgWaitForMultipleObjectsEx(0, nullptr, kQuietMs, QS_ALLINPUT,
                                            MWMO_INPUTAVAILABLE) != WAIT_TIMEOUT)
                continue;
            QueueRead();
            got = GetMessageW(&message, nullptr, 0, 0);
        }
        // Only this reader's own Quit ends it; a quit that another program posts does not.
        if (got == 0 && !quitting_)
            continue;
        if (got <= 0)
            break;
        DispatchMessageW(&message);
    }
}

void ReportReader::QueueRead() {
    if (rows_.CaughtUp(GetTickCount()))
        Wake();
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
    // Behind a flood: the report came while the reader was reading the one before.
    const bool behind = !queueFoundEmpty_;
    queueFoundEmpty_ = false;
    ReadRow row;
    // The title as the system keeps it, never by asking the window's thread: for another
    // program's window that is what GetWindowText gives too, and the viewer's own windows belong
    // to its other thread, which may be busy drawing. No read of the owner first: each call
    // before the class name is time in which the window may go. Title before class name, as the
    // window's own handler reads them. A window already gone has no class to read, and gives no
    // row; it is counted. Its title's read says so: behind a flood most reports are of windows
    // gone, and a second read of each is time in which the next window goes too.
    if (!ReadStoredTitleInto(Wnd, row.Title) || !ReadClassNameInto(Wnd, row.ClassName)) {
        if (rows_.CountGone(GetTickCount()))
            Wake();
        return;
    }
    // Behind a flood, where reading whose the window was is costly (under Wine one more call into
    // its server, in which the next window goes), it is read only where a column, filter or
    // highlight shows or looks at it. The process is then left to the window's thread to open.
    const bool ownerRead = !behind || quickestOwnerReadUs_ < kCostlyOwnerReadUs ||
                           ownersWanted_.load(std::memory_order_relaxed);
    row.Facts = ownerRead ? ReadWindowFactsTimed(Wnd) : ReadWindowFactsButOwner(Wnd);
    row.Process.Handle = nullptr;
    if (!behind && row.Facts.ProcessId != 0 &&
        !recent_.SeenLately(row.Facts.ProcessId, GetTickCount()))
        OpenProcessOf(row.Facts.ProcessId, row.Process, Wnd);
    if (rows_.Put(row, GetTickCount()))
        Wake();
}

WindowFacts ReportReader::ReadWindowFactsTimed(HWND Wnd) {
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    const WindowFacts facts = ReadWindowFacts(Wnd);
    QueryPerformanceCounter(&after);
    // The quickest read decides: a thread that was only held up does not make a read costly, and
    // the viewer's own windows are read without a call into another process anywhere.
    if (ticksPerSecond_ > 0 && facts.ProcessId != 0 && facts.ProcessId != ownProcess_) {
        const LONGLONG us = (after.QuadPart - before.QuadPart) * 1000000 / ticksPerSecond_;
        if (quickestOwnerReadUs_ < 0 || us < quickestOwnerReadUs_)
            quickestOwnerReadUs_ = us;
    }
    return facts;
}

void ReportReader::Wake() {
    if (PostWakeUp(receiver_, wakeMessage_, 0, 0))
        return;
    // Refused (a full queue): owed until one is taken, or every later row would wait unseen.
    rows_.WakeFailed();
    if (!retrying_)
        retrying_ = SetTimer(window_, kWakeRetryTimer, kWakeRetryMs, nullptr) != 0;
}

void ReportReader::RetryWake() {
    if (rows_.TakeOwedWake()) {
        if (PostWakeUp(receiver_, wakeMessage_, 0, 0))
            return;
        rows_.WakeFailed();
        return;
    }
    // Nothing owed: the wake-up went, or the receiver took the rows meanwhile.
    KillTimer(window_, kWakeRetryTimer);
    retrying_ = false;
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
        self->latestWaitMs_.store(forms::QueuedMs(), std::memory_order_relaxed);
        self->Read(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    switch (message) {
    case kRunCommand:
        self->RunPendingCommand();
        return 0;
    case WM_TIMER:
        // Another program may post it too: it only sends a wake-up that is owed.
        if (wParam == kWakeRetryTimer && self->retrying_)
            self->RetryWake();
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
