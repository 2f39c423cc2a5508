// Messages that come by the hundred thousand: a queue full of them must not keep the user waiting.
// Posted messages come before input, so a form that handles each report in turn would answer a
// key only once every report before it was read.
#include "forms/form.h"
#include "forms/message_guard.h"

#include <algorithm>

namespace forms {

namespace {

// A report that waited this long says that the queue is behind.
constexpr std::uint32_t kBehindMs = 50;
// More than a second's worth waits: the pointer says so.
constexpr std::uint32_t kBusyMs = 1000;

} // namespace

void TForm::BindBulkMessage(UINT number, TMessageHandler handler) {
    BindMessage(number, std::move(handler));
    bulkNumbers_.insert(std::upper_bound(bulkNumbers_.begin(), bulkNumbers_.end(), number), number);
}

void TForm::BulkWaited(std::uint32_t ms) {
    bulkBehind_ = ms >= kBehindMs;
    SetBusyCursor(ms >= kBusyMs);
}

void TForm::SetBusyCursor(bool busy) {
    if (busyCursor_ == busy)
        return;
    busyCursor_ = busy;
    // The pointer changes where it is, not only at its next move.
    POINT at;
    if (!GetCursorPos(&at))
        return;
    const HWND under = WindowFromPoint(at);
    const TControl *control = ControlOf(under);
    if (control != nullptr && control->ShowsBusy())
        SendMessageW(handle_, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    if (!busy && control != nullptr && control->ShowsBusy())
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

bool TForm::TakeAheadOfBulk(MSG &message) {
    // The user's keys and clicks (the client's and the frame's) first, by their ranges: under
    // Wine, input asked for by PM_QS_INPUT alone stays behind posted messages.
    if (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_MOUSELAST, PM_REMOVE) ||
        PeekMessageW(&message, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE))
        return true;
    // Then any posted message between the bulk numbers, and past the last.
    constexpr UINT kPosted = PM_REMOVE | PM_QS_POSTMESSAGE;
    UINT low = 0;
    for (UINT bulk : bulkNumbers_) {
        if (bulk > low && PeekMessageW(&message, nullptr, low, bulk - 1, kPosted))
            return true;
        low = bulk + 1;
    }
    if (low != 0 && PeekMessageW(&message, nullptr, low, 0xFFFFFFFFu, kPosted))
        return true;
    if (HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_INPUT)) == 0) {
        bulkBehind_ = false;
        SetBusyCursor(false);
    }
    return false;
}

} // namespace forms
