#pragma once
#include <windows.h>

#include <functional>

namespace forms {

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject *Sender)>;

// One window message as a handler bound by number sees it.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

using TMessageHandler = std::function<void(TMessage &Message)>;

} // namespace forms
