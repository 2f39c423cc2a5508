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

bool IsReadable(const void *address, SIZE_T size) {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(address, &region, sizeof(region)) != sizeof(region))
        return false;
    constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (region.State != MEM_COMMIT || (region.Protect & kReadable) == 0 ||
        (region.Protect & PAGE_GUARD) != 0)
        return false;
    const auto start = reinterpret_cast<ULONG_PTR>(address);
    const auto end = reinterpret_cast<ULONG_PTR>(region.BaseAddress) + region.RegionSize;
    return start + size <= end;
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
    if (header == nullptr || !IsReadable(header, sizeof(NMHDR)) ||
        !IsReadable(header, NotificationSize(header->code)))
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
