#pragma once
#include "forms/control.h"

namespace forms {

class TButton : public TControl {
public:
    TButton(const ControlDescription &description, TNotifyEvent onClick)
        : TControl(description), OnClick(std::move(onClick)) {}

    bool CreateHandle(HWND parent, HFONT font, int id) override;
    bool PressedByEnter() const override { return true; }
    void Command(WORD code) override;

    TNotifyEvent OnClick;
};

} // namespace forms
