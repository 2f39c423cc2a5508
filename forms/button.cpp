#include "forms/button.h"

namespace forms {

bool TButton::CreateHandle(HWND parent, HFONT font, int id) {
    return CreateChild(parent, font, id, L"BUTTON", BS_PUSHBUTTON, 0) != nullptr;
}

void TButton::Command(WORD code) {
    // A dimmed button does nothing, also when another program clicks it (BM_CLICK clicks a
    // disabled button too).
    if (code == BN_CLICKED && OnClick && Enabled())
        OnClick(this);
}

} // namespace forms
