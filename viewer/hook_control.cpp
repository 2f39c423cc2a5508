// Starting and stopping the system-wide hook, and admitting its notifications.
#include "viewer/form1.h"

#include "hooklib/wendrel.h"
#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr wchar_t kHookLibraryFile[] = L"WENDREL.DLL";
constexpr DWORD kMsgFltAdd = 1;
constexpr DWORD kReaderEndTimeoutMs = 5000;

using ChangeWindowMessageFilterFn = BOOL(WINAPI *)(UINT, DWORD);
using GetHookMsgStringFn = const wchar_t *(__stdcall *)();

// Releases a module reference however the block that took it is left.
class ModuleReference {
public:
    explicit ModuleReference(HMODULE module) : module_(module) {}
    ~ModuleReference() { platform::ReleaseModule(module_); }
    ModuleReference(const ModuleReference &) = delete;
    ModuleReference &operator=(const ModuleReference &) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

} // namespace

UINT TForm1::LibraryMessageNumber() {
    // The library posts the number registered under the name it hands out. Asked at run time,
    // so the viewer binds to nothing beyond the two functions it calls.
    const ModuleReference library(platform::LoadModule(kHookLibraryFile));
    if (library.get() == nullptr)
        return 0;
    const auto getName =
        platform::FindFunctionAs<GetHookMsgStringFn>(library.get(), "GetHookMsgString");
    const wchar_t *name = getName != nullptr ? getName() : nullptr;
    return name != nullptr ? platform::RegisterMessageName(name) : 0;
}

void TForm1::Button1Click(forms::TObject *) {
    if (hHookLib != 0)
        return;
    // A second reference, held while the hook runs, beside the one the import took.
    hHookLib = platform::HandleValue(platform::LoadModule(kHookLibraryFile));
    title_.SetNotStarted(!StartHook());
    ShowState();
    // Not running: whatever the start left (a hook without its message) is removed and the
    // reference goes again, so that the next Start Hook tries again.
    if (title_.NotStarted() && hHookLib != 0) {
        RemoveHook();
        platform::ReleaseModule(platform::ModuleFromValue(hHookLib));
        hHookLib = 0;
    }
    if (platform::QueryPlatformVersion().major >= 6)
        AdmitHookMessages();
    ShowHookState();
}

bool TForm1::StartHook() {
    if (reader_ == nullptr) {
        reader_ = std::make_unique<ReportReader>(Handle(), kRowsHandedOver, kHookMessage,
                                                 libraryMessage_, rowLimit_);
        TellReaderWhatRowsNeed();
    }
    // Without a reader thread, this window reads the reports itself.
    return reader_->Running() ? reader_->StartHook() : StartCBTHook(Handle());
}

void TForm1::AdmitHookMessages() {
    // Processes of lower integrity may then post these numbers to this program's windows, the
    // reader's among them.
    const ModuleReference user32(platform::LoadModule(L"user32.dll"));
    if (user32.get() == nullptr)
        return;
    const auto change = platform::FindFunctionAs<ChangeWindowMessageFilterFn>(
        user32.get(), "ChangeWindowMessageFilter");
    if (change == nullptr)
        return;
    change(kHookMessage, kMsgFltAdd);
    if (libraryMessage_ != 0 && libraryMessage_ != kHookMessage)
        change(libraryMessage_, kMsgFltAdd);
}

void TForm1::Button2Click(forms::TObject *) {
    StopHook();
    ShowHookState();
}

void TForm1::ShowHookState() {
    const bool running = hHookLib != 0;
    // The one to be enabled first, so that the focus can go to it.
    forms::TButton &usable = running ? *Button2 : *Button1;
    forms::TButton &dimmed = running ? *Button1 : *Button2;
    SetEnabled(usable, true, dimmed);
    SetEnabled(dimmed, false, usable);
}

void TForm1::FormDestroy(forms::TObject *) {
    finder_->Close();
    StopHook();
    // The reader goes with the window: no thread or window of it outlives the form. One that
    // cannot be reached is left to the process's end, which is near, rather than freed under its
    // thread; the hook was stopped above either way.
    if (reader_ != nullptr && !reader_->End(kReaderEndTimeoutMs))
        static_cast<void>(reader_.release());
    reader_.reset();
}

void TForm1::StopHook() {
    title_.SetNotStarted(false);
    ShowState();
    if (hHookLib == 0)
        return;
    RemoveHook();
    platform::ReleaseModule(platform::ModuleFromValue(hHookLib));
    hHookLib = 0;
}

void TForm1::RemoveHook() {
    // On the thread that started it; here, when that thread does not answer.
    if (reader_ == nullptr || !reader_->Running() || !reader_->StopHook())
        StopCBTHook();
}
