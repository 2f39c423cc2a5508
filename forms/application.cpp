#include "forms/application.h"

#include <commctrl.h>

namespace forms {

namespace {

// How often the loop looks past waiting reports: the user's input is answered within about this.
constexpr DWORD kLookAheadMs = 16;

} // namespace

TApplication Application;

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    const bool isMain = mainForm_ == nullptr;
    if (isMain)
        mainForm_ = form.get();
    if (form->CreateHandle(isMain, MainFormOnTaskbar))
        forms_.push_back(std::move(form));
    else if (isMain)
        mainForm_ = nullptr;
}

void TApplication::Run() {
    if (mainForm_ == nullptr)
        return;
    mainForm_->Show();
    MSG message;
    DWORD lookedAhead = GetTickCount();
    // The main form's end ends the loop, also when a modal loop that it ended in (moving, a
    // menu) swallowed the quit.
    while (mainForm_->Handle() != nullptr) {
        // Behind a queue full of reports, the user and the form's own messages come first; the
        // look past them costs the queue's length, so it is taken now and then.
        bool taken = false;
        if (mainForm_->BulkBehind() && GetTickCount() - lookedAhead >= kLookAheadMs) {
            lookedAhead = GetTickCount();
            taken = mainForm_->TakeAheadOfBulk(message);
        }
        if (taken ? message.message == WM_QUIT : GetMessageW(&message, nullptr, 0, 0) <= 0)
            break;
        // The form's own keys and its dialog first; then Tab, the arrow keys and Enter move
        // between and press the form's controls.
        const bool isKey = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
        const bool translated =
            mainForm_->PreTranslate(message) || (isKey && mainForm_->Handle() != nullptr &&
                                                 IsDialogMessageW(mainForm_->Handle(), &message));
        if (!translated) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // A busy queue keeps the list's timer from coming: the loop checks on a precise clock.
        for (const auto &form : forms_)
            form->FlushIfOverdue();
    }
    // However the loop ended (the window closed, a quit posted by another program, a failed
    // GetMessage), each window goes while its form and controls still exist: its OnDestroy
    // runs, and no message reaches a freed object.
    for (const auto &form : forms_)
        form->DestroyHandle();
    forms_.clear();
}

} // namespace forms
