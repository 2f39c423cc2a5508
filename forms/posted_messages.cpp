#include "forms/posted_messages.h"

namespace forms {

namespace {

LRESULT CALLBACK DropNeverPosted(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        auto *message = reinterpret_cast<MSG *>(lParam);
        if (IsNeverPosted(message->message))
            message->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

bool IsNeverPosted(UINT message) {
    return message == WM_NCCREATE || message == WM_CREATE || message == WM_DESTROY ||
           message == WM_NCDESTROY || message == WM_NOTIFY;
}

void ModalLoopFilter::Start() {
    // Only for the loop's length: under Wine a message hook costs every message a round trip
    // to the server.
    if (hook_ == nullptr)
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, DropNeverPosted, nullptr, GetCurrentThreadId());
}

void ModalLoopFilter::Stop() {
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
}

} // namespace forms
