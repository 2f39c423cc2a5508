#pragma once
// A top-level form made from its description: one window class of its own, OnCreate and
// OnDestroy events, message handlers bound by number, and child controls that it owns.
#include "forms/button.h"
#include "forms/descriptions.h"
#include "forms/list/list_view.h"
#include "forms/object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace forms {

class TForm : public TObject {
public:
    explicit TForm(const FormDescription &description);
    ~TForm() override;
    TForm(const TForm &) = delete;
    TForm &operator=(const TForm &) = delete;

    HWND Handle() const { return handle_; }
    void SetCaption(const wchar_t *caption);

    // Makes the window and its children (hidden), then raises OnCreate.
    bool CreateHandle(bool mainForm, bool onTaskbar);
    void Show();
    // Destroys the window, raising OnDestroy, while the form and its controls still exist.
    void DestroyHandle();
    // Whatever a control put off while messages kept coming, if it is owed by now. Offered from
    // the message loop and after a report, never from inside a control's own notification.
    void FlushIfOverdue();
    // Routes a message number to a handler; several numbers may share one handler.
    void BindMessage(UINT number, TMessageHandler handler);
    // Enables or dims `control`; the keyboard focus of a control dimmed goes to `focusTo`, also
    // the focus kept for when the form is active again.
    void SetEnabled(TControl &control, bool enabled, TControl &focusTo);
    // `key` pressed with exactly `modifiers` (MOD_CONTROL, MOD_SHIFT) held, in the form or in
    // its modeless dialog, runs `handler` instead of going to the window with the focus.
    void BindKey(UINT key, UINT modifiers, std::function<void()> handler);
    // The form's modeless dialog, or null: the message loop gives it its keys (Tab, Enter, Esc).
    void SetModelessDialog(HWND dialog) { modeless_ = dialog; }
    // A message the loop offers the form before it is dispatched; true when the form took it.
    bool PreTranslate(MSG &message);

    // As BindMessage, for a message that any program may post by the hundred thousand (a hook's
    // report). While such messages wait long in the queue, the message loop answers the user's
    // input and every other message first, and while more than a second's worth waits, the
    // pointer over the form's lists is the wait cursor. They are still handled in their order.
    void BindBulkMessage(UINT number, TMessageHandler handler);
    // Bulk messages wait long: the message loop looks past them now and then.
    bool BulkBehind() const { return bulkBehind_; }
    // Takes the first waiting input, or else the first other message that is not a bulk one;
    // false when only bulk messages wait. With nothing waiting at all, the form has caught up.
    bool TakeAheadOfBulk(MSG &message);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

protected:
    TButton *AddButton(const ControlDescription &description, TNotifyEvent onClick);
    TListView *AddListView(const ListViewDescription &description);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool CreateChildren();
    TControl *ControlOf(HWND child) const;
    int Scale(int value) const;
    POINT InitialPlace(SIZE outer) const;
    void RealignChildren();
    void SaveFocus();
    void RestoreFocus();

    FormDescription description_;
    HWND handle_ = nullptr;
    HFONT font_ = nullptr;
    HWND savedFocus_ = nullptr; // the control that had the focus when the form was left
    bool creating_ = false;     // within this thread's CreateWindowExW for the form
    bool mainForm_ = false;
    UINT_PTR loopWakeTimer_ = 0; // wakes the message loop after the main form's end
    int screenPixelsPerInch_ = 96;
    std::vector<std::unique_ptr<TControl>> controls_;
    std::vector<std::pair<UINT, TMessageHandler>> messageHandlers_;
    struct KeyBinding {
        UINT key;
        UINT modifiers;
        std::function<void()> handler;
    };
    std::vector<KeyBinding> keyBindings_;
    // How long the bulk message being handled waited, which tells whether the queue is behind.
    void BulkWaited(std::uint32_t ms);
    void SetBusyCursor(bool busy);
    std::vector<UINT> bulkNumbers_; // in ascending order
    bool bulkBehind_ = false;
    bool busyCursor_ = false;
    HWND modeless_ = nullptr;
};

} // namespace forms
