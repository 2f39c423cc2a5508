#include "forms/form.h"

#include "forms/message_guard.h"
#include "forms/own_menu.h"

#include <algorithm>
#include <utility>

namespace forms {

namespace {

constexpr int kFirstControlId = 100;
constexpr UINT kLoopWakeMs = 100;

bool RegisterFormClass(const FormDescription &description, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(GetModuleHandleW(nullptr), description.className, &windowClass))
        return true;
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(description.color);
    windowClass.lpszClassName = description.className;
    return RegisterClassExW(&windowClass) != 0;
}

} // namespace

TForm::TForm(const FormDescription &description) : description_(description) {}

TForm::~TForm() {
    if (loopWakeTimer_ != 0)
        KillTimer(nullptr, loopWakeTimer_);
    // Normally the window is gone by now (DestroyHandle). If not, its handlers belong to the
    // derived form, which is already freed: the window is cut off from this object before it
    // goes, and its children go with it while their objects still exist.
    if (handle_ != nullptr && IsWindow(handle_)) {
        Unbind(handle_);
        const HWND window = std::exchange(handle_, nullptr);
        const OwnDestruction destroying(window);
        DestroyWindow(window);
    }
    controls_.clear();
    if (font_ != nullptr)
        DeleteObject(font_);
}

void TForm::SetCaption(const wchar_t *caption) {
    if (handle_ != nullptr)
        SetWindowTextW(handle_, caption);
}

void TForm::DestroyHandle() {
    if (handle_ != nullptr && IsWindow(handle_)) {
        const OwnDestruction destroying(handle_);
        DestroyWindow(handle_);
    }
}

TButton *TForm::AddButton(const ControlDescription &description, TNotifyEvent onClick) {
    controls_.push_back(std::make_unique<TButton>(description, std::move(onClick)));
    return static_cast<TButton *>(controls_.back().get());
}

TListView *TForm::AddListView(const ListViewDescription &description) {
    controls_.push_back(std::make_unique<TListView>(description));
    return static_cast<TListView *>(controls_.back().get());
}

void TForm::BindMessage(UINT number, TMessageHandler handler) {
    messageHandlers_.emplace_back(number, std::move(handler));
}

int TForm::Scale(int value) const {
    if (!description_.scaled || description_.pixelsPerInch <= 0)
        return value;
    return MulDiv(value, screenPixelsPerInch_, description_.pixelsPerInch);
}

POINT TForm::InitialPlace(SIZE outer) const {
    const bool centred = description_.position == TPosition::poScreenCenter ||
                         (description_.position == TPosition::poMainFormCenter && mainForm_);
    if (!centred)
        return {description_.left, description_.top};
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    return {std::max<LONG>(0, (screenWidth - outer.cx) / 2),
            std::max<LONG>(0, (screenHeight - outer.cy) / 2)};
}

bool TForm::CreateHandle(bool mainForm, bool onTaskbar) {
    mainForm_ = mainForm;
    if (!RegisterFormClass(description_, WindowProc))
        return false;
    HDC screen = GetDC(nullptr);
    screenPixelsPerInch_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
    if (description_.borderIcons & biSystemMenu) {
        style |= WS_SYSMENU;
        if (description_.borderIcons & biMinimize)
            style |= WS_MINIMIZEBOX;
        if (description_.borderIcons & biMaximize)
            style |= WS_MAXIMIZEBOX;
    }
    DWORD exStyle = WS_EX_CONTROLPARENT;
    if (description_.formStyle == TFormStyle::fsStayOnTop)
        exStyle |= WS_EX_TOPMOST;
    if (mainForm && onTaskbar)
        exStyle |= WS_EX_APPWINDOW;

    RECT outer{0, 0, Scale(description_.clientWidth), Scale(description_.clientHeight)};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const SIZE size{outer.right - outer.left, outer.bottom - outer.top};
    const POINT place = InitialPlace(size);

    HWND created;
    {
        const OwnCreation creating(this);
        created = CreateWindowExW(exStyle, description_.className, description_.caption, style,
                                  place.x, place.y, size.cx, size.cy, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    if (created == nullptr)
        return false;
    if (created != handle_) {
        // Made, but never bound to this form: nothing of ours would ever destroy it.
        const OwnDestruction destroying(created);
        DestroyWindow(created);
        return false;
    }
    // A form that cannot have every control, each guarded, is no form at all.
    if (!CreateChildren()) {
        mainForm_ = false; // its end ends no loop
        DestroyHandle();
        return false;
    }
    return true;
}

bool TForm::CreateChildren() {
    LOGFONTW logFont{};
    logFont.lfHeight = Scale(description_.font.height);
    logFont.lfCharSet = description_.font.charset;
    lstrcpynW(logFont.lfFaceName, description_.font.name, LF_FACESIZE);
    font_ = CreateFontIndirectW(&logFont);

    std::stable_sort(controls_.begin(), controls_.end(),
                     [](const auto &a, const auto &b) { return a->TabOrder() < b->TabOrder(); });
    int id = kFirstControlId;
    for (const auto &control : controls_) {
        if (!control->CreateHandle(handle_, font_, id++))
            return false;
    }
    RealignChildren();
    if (OnCreate)
        OnCreate(this);
    for (const auto &control : controls_) {
        if (!control->Guarded())
            return false;
    }
    return true;
}

void TForm::Show() {
    ShowWindow(handle_, SW_SHOWNORMAL);
    UpdateWindow(handle_);
}

TControl *TForm::ControlOf(HWND child) const {
    for (const auto &control : controls_) {
        if (control->Handle() == child)
            return control.get();
    }
    return nullptr;
}

void TForm::SaveFocus() {
    const HWND focused = GetFocus();
    if (focused != nullptr && IsChild(handle_, focused))
        savedFocus_ = focused;
}

void TForm::RestoreFocus() {
    if (savedFocus_ != nullptr && IsWindow(savedFocus_) && IsChild(handle_, savedFocus_) &&
        IsWindowEnabled(savedFocus_)) {
        SetFocus(savedFocus_);
        return;
    }
    // The first control in tab order that takes the focus.
    for (const auto &control : controls_) {
        if (control->Enabled()) {
            SetFocus(control->Handle());
            return;
        }
    }
}

void TForm::BindKey(UINT key, UINT modifiers, std::function<void()> handler) {
    keyBindings_.push_back({key, modifiers, std::move(handler)});
}

bool TForm::PreTranslate(MSG &message) {
    if (handle_ == nullptr)
        return false;
    const bool dialogOpen = modeless_ != nullptr && IsWindow(modeless_);
    const auto inside = [&](HWND window) {
        return window != nullptr &&
               (window == handle_ || IsChild(handle_, window) ||
                (dialogOpen && (window == modeless_ || IsChild(modeless_, window))));
    };
    if (message.message == WM_KEYDOWN && inside(message.hwnd)) {
        UINT held = 0;
        if (GetKeyState(VK_CONTROL) < 0)
            held |= MOD_CONTROL;
        if (GetKeyState(VK_SHIFT) < 0)
            held |= MOD_SHIFT;
        if (GetKeyState(VK_MENU) < 0)
            held |= MOD_ALT;
        for (const KeyBinding &binding : keyBindings_) {
            if (binding.key == message.wParam && binding.modifiers == held) {
                // The handler may change the bindings' owner: a copy runs.
                const std::function<void()> handler = binding.handler;
                handler();
                return true;
            }
        }
    }
    return dialogOpen && IsDialogMessageW(modeless_, &message);
}

void TForm::SetEnabled(TControl &control, bool enabled, TControl &focusTo) {
    if (control.Handle() == nullptr || control.Enabled() == enabled)
        return;
    if (!enabled) {
        // A disabled window keeps the focus it had, and the keys go nowhere.
        if (focusTo.Handle() != nullptr && focusTo.Enabled()) {
            if (GetFocus() == control.Handle())
                SetFocus(focusTo.Handle());
            if (savedFocus_ == control.Handle())
                savedFocus_ = focusTo.Handle();
        }
    }
    EnableWindow(control.Handle(), enabled);
}

void TForm::RealignChildren() {
    RECT client;
    GetClientRect(handle_, &client);
    const SIZE designed{Scale(description_.clientWidth), Scale(description_.clientHeight)};
    for (const auto &control : controls_)
        control->Realign(designed, {client.right, client.bottom});
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *form = static_cast<TForm *>(BoundObject(window, message));
    if (form == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    if (!IsGenuine(window, message, lParam, form))
        return 0;
    if (form->handle_ == nullptr && OwnCreation::Covers(form))
        form->handle_ = window;
    return form->HandleMessage(message, wParam, lParam);
}

void TForm::FlushIfOverdue() {
    if (handle_ == nullptr)
        return;
    for (const auto &control : controls_)
        control->FlushIfOverdue();
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!bulkNumbers_.empty() &&
        std::binary_search(bulkNumbers_.begin(), bulkNumbers_.end(), message))
        BulkWaited(QueuedMs());
    for (const auto &[number, handler] : messageHandlers_) {
        if (number == message) {
            TMessage bound{message, wParam, lParam, 0};
            handler(bound);
            return bound.Result;
        }
    }
    switch (message) {
    case WM_COMMAND:
        if (TControl *control = ControlOf(reinterpret_cast<HWND>(lParam))) {
            control->Command(HIWORD(wParam));
            return 0;
        }
        break;
    case WM_NOTIFY: {
        auto *header = reinterpret_cast<NMHDR *>(lParam);
        if (TControl *control = ControlOf(header->hwndFrom))
            return control->Notify(header);
        break;
    }
    case WM_SIZE:
        RealignChildren();
        // Moved children leave what they drew behind (header dividers, a strip at an edge).
        RedrawWindow(handle_, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        return 0;
    case WM_SETCURSOR:
        // Over a list, while the reports that wait would take it more than a second.
        if (busyCursor_ && LOWORD(lParam) == HTCLIENT) {
            if (const TControl *control = ControlOf(reinterpret_cast<HWND>(wParam));
                control != nullptr && control->ShowsBusy()) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
        }
        break;
    case WM_GETMINMAXINFO:
        if (description_.minClientWidth > 0 || description_.minClientHeight > 0) {
            RECT smallest{0, 0, Scale(description_.minClientWidth),
                          Scale(description_.minClientHeight)};
            AdjustWindowRectEx(&smallest, static_cast<DWORD>(GetWindowLongW(handle_, GWL_STYLE)),
                               FALSE, static_cast<DWORD>(GetWindowLongW(handle_, GWL_EXSTYLE)));
            auto *limits = reinterpret_cast<MINMAXINFO *>(lParam);
            limits->ptMinTrackSize.x =
                std::max<LONG>(limits->ptMinTrackSize.x, smallest.right - smallest.left);
            limits->ptMinTrackSize.y =
                std::max<LONG>(limits->ptMinTrackSize.y, smallest.bottom - smallest.top);
        }
        return 0;
    case WM_CLOSE:
        // What the default handling does, through the form's own destruction; not under a menu
        // of ours, whose control is still inside its own handling.
        if (!PutOffCloseWhileMenuOpen(handle_))
            DestroyHandle();
        return 0;
    case WM_ENDSESSION:
        // The session ends and the process with it, before any loop runs again. Under a menu of
        // ours, whose control is still inside its own handling, the menu is ended first and the
        // destruction follows once it has returned.
        if (wParam && mainForm_) {
            if (PutOffCloseWhileMenuOpen(handle_))
                EndMenu();
            else
                DestroyHandle();
        }
        return 0;
    case WM_ACTIVATE:
        // As dialogs do: the focus is saved when the form is left and given back when it is
        // active again; the first time, the first control in tab order has it.
        if (LOWORD(wParam) == WA_INACTIVE)
            SaveFocus();
        else if (HIWORD(wParam) == 0) // not minimised
            RestoreFocus();
        return 0;
    case DM_GETDEFID: {
        // Enter presses the focused button, as it does on a form.
        const HWND focused = GetFocus();
        const TControl *control = ControlOf(focused);
        if (control != nullptr && control->PressedByEnter())
            return MAKELRESULT(GetDlgCtrlID(control->Handle()), DC_HASDEFID);
        return 0;
    }
    case WM_DESTROY:
        if (OnDestroy)
            OnDestroy(this);
        if (mainForm_) {
            PostQuitMessage(0);
            // A modal loop may take the quit for its own end; a thread timer keeps waking the
            // message loop until it sees that the form is gone.
            if (loopWakeTimer_ == 0)
                loopWakeTimer_ = SetTimer(nullptr, 0, kLoopWakeMs, nullptr);
        }
        return 0;
    case WM_NCDESTROY: {
        const HWND window = std::exchange(handle_, nullptr);
        Unbind(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

} // namespace forms
