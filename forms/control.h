#pragma once
// A child control of a form: its place, its window and how it follows the form's size.
#include "forms/descriptions.h"
#include "forms/object.h"

namespace forms {

class TControl : public TObject {
public:
    explicit TControl(const ControlDescription &description) : description_(description) {}
    ~TControl() override;
    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;

    HWND Handle() const { return handle_; }
    int TabOrder() const { return description_.tabOrder; }

    // Makes the window as a child of `parent`; the form calls it in tab order.
    virtual bool CreateHandle(HWND parent, HFONT font, int id) = 0;
    // The form's client area changed from `designed` to `client` size.
    void Realign(SIZE designed, SIZE client);

    virtual bool PressedByEnter() const { return false; }
    virtual void Command(WORD) {}
    virtual LRESULT Notify(NMHDR *) { return 0; }
    // Work the control put off while its owner was busy; the form offers it after each message.
    virtual void FlushIfOverdue() {}

protected:
    HWND CreateChild(HWND parent, HFONT font, int id, const wchar_t *windowClass, DWORD style,
                     DWORD exStyle);

    ControlDescription description_;
    HWND handle_ = nullptr;
};

} // namespace forms
