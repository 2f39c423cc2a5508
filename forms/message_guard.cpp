#include "forms/message_guard.h"

#include <commctrl.h>

namespace forms {

namespace {

thread_local OwnDestruction *t_innermost = nullptr;
thread_local OwnCreation *t_creating = nullptr;

// Sent by another thread or another program, or nested in such a send.
bool SentFromElsewhere() {
    return InSendMessageEx(nullptr) != ISMEX_NOSEND;
}

// Whole within this thread's stack, above the caller's frame: where a control of this thread
// puts the notification it sends. Memory there is committed and readable, so nothing is read
// to find out; a pointer that another program sends or posts may point anywhere, a guard page
// of another thread's stack included, which VirtualQuery was seen to report as plainly readable
// (reading it ended the viewer under a debugger).
bool OnThisThreadsStack(const void *address, SIZE_T size) {
    // The thread's information block, at fs:0x18 on 32-bit x86 (what NtCurrentTeb reads).
    const NT_TIB *tib = nullptr;
    asm("movl %%fs:0x18, %0" : "=r"(tib));
    const volatile char here = 0;
    const auto start = reinterpret_cast<ULONG_PTR>(address);
    return start > reinterpret_cast<ULONG_PTR>(&here) &&
           start + size <= reinterpret_cast<ULONG_PTR>(tib->StackBase) && start + size > start;
}

// What the handler of a notification reads of it: the whole of the structure it comes in.
SIZE_T NotificationSize(UINT code) {
    switch (code) {
    case LVN_GETDISPINFOW:
    case LVN_BEGINLABELEDITW:
    case LVN_ENDLABELEDITW:
        return sizeof(NMLVDISPINFOW);
    case LVN_ODFINDITEMW:
        return sizeof(NMLVFINDITEMW);
    case LVN_ITEMCHANGED:
        return sizeof(NMLISTVIEW);
    case LVN_KEYDOWN:
        return sizeof(NMLVKEYDOWN);
    default:
        return sizeof(NMHDR);
    }
}

// A notification from one of `window`'s own children, which lies whole in this process.
bool IsOwnChildsNotification(HWND window, LPARAM lParam) {
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header == nullptr || !OnThisThreadsStack(header, sizeof(NMHDR)) ||
        !OnThisThreadsStack(header, NotificationSize(header->code)))
        return false;
    return header->hwndFrom != nullptr && GetParent(header->hwndFrom) == window;
}

} // namespace

OwnDestruction::OwnDestruction(HWND window) : window_(window), outer_(t_innermost) {
    t_innermost = this;
}

OwnDestruction::~OwnDestruction() {
    t_innermost = outer_;
}

bool OwnDestruction::Covers(HWND window) {
    for (const OwnDestruction *scope = t_innermost; scope != nullptr; scope = scope->outer_) {
        if (scope->window_ == window || IsChild(scope->window_, window))
            return true;
    }
    return false;
}

OwnCreation::OwnCreation(void *object) : object_(object), outer_(t_creating) {
    t_creating = this;
}

OwnCreation::~OwnCreation() {
    t_creating = outer_;
}

bool OwnCreation::Covers(const void *object) {
    for (const OwnCreation *scope = t_creating; scope != nullptr; scope = scope->outer_) {
        if (scope->object_ == object)
            return true;
    }
    return false;
}

void *BoundObject(HWND window, UINT message) {
    if (message == WM_NCCREATE && t_creating != nullptr && !t_creating->bound_ &&
        BoundTo(window) == nullptr && !SentFromElsewhere())
        t_creating->bound_ = Bind(window, t_creating->object_);
    return BoundTo(window);
}

bool IsGenuine(HWND window, UINT message, LPARAM lParam, const void *object) {
    switch (message) {
    case WM_NCCREATE:
    case WM_CREATE:
        return OwnCreation::Covers(object) && !SentFromElsewhere();
    case WM_DESTROY:
    case WM_NCDESTROY:
        // Not asked whether it was sent from elsewhere: a close that another program sends
        // ("End task") destroys the window inside that send.
        return OwnDestruction::Covers(window);
    case WM_NOTIFY:
        // Nor here: a control notifies inside a message another program sent it.
        return IsOwnChildsNotification(window, lParam);
    default:
        return true;
    }
}

std::uint32_t QueuedMs() {
    return GetTickCount() - static_cast<DWORD>(GetMessageTime());
}

} // namespace forms
