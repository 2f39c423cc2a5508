#include "forms/forged_messages.h"

namespace forms {

namespace {

LRESULT CALLBACK DropPostedForgery(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        auto *message = reinterpret_cast<MSG *>(lParam);
        if (IsSentOnlyByOwnThread(message->message))
            message->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

bool IsSentOnlyByOwnThread(UINT message) {
    return message == WM_NCCREATE || message == WM_CREATE || message == WM_DESTROY ||
           message == WM_NCDESTROY || message == WM_NOTIFY;
}

PostedForgeriesDropped::PostedForgeriesDropped()
    : hook_(SetWindowsHookExW(WH_GETMESSAGE, DropPostedForgery, nullptr, GetCurrentThreadId())) {}

PostedForgeriesDropped::~PostedForgeriesDropped() {
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
}

} // namespace forms
