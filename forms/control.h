#pragma once
// A child control of a form: its place, its window and how it follows the form's size. Its
// window procedure is ours, in front of the control's own, so that it guards itself as the form
// does.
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
    bool Enabled() const { return handle_ != nullptr && IsWindowEnabled(handle_); }

    // Makes the window as a child of `parent`; the form calls it in tab order.
    virtual bool CreateHandle(HWND parent, HFONT font, int id) = 0;
    // The form's client area changed from `designed` to `client` size.
    void Realign(SIZE designed, SIZE client);

    virtual bool PressedByEnter() const { return false; }
    // The pointer over it is the wait cursor while its form is far behind.
    virtual bool ShowsBusy() const { return false; }
    virtual void Command(WORD) {}
    virtual LRESULT Notify(NMHDR *) { return 0; }
    // Work the control put off while its owner was busy, if it is owed by now.
    virtual void FlushIfOverdue() {}
    // False while a window of the control is not guarded as the control itself is.
    virtual bool Guarded() const { return true; }

protected:
    HWND CreateChild(HWND parent, HFONT font, int id, const wchar_t *windowClass, DWORD style,
                     DWORD exStyle);
    // A message that passed the guard; by default the control's own procedure handles it.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallControlProc(UINT message, WPARAM wParam, LPARAM lParam);

    ControlDescription description_;
    HWND handle_ = nullptr;

private:
    static LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Unsubclass();

    WNDPROC controlProc_ = nullptr; // the control's own procedure, behind ours
};

} // namespace forms
