#include "forms/button.h"

namespace forms {

bool TButton::CreateHandle(HWND parent, HFONT font, int id) {
    return CreateChild(parent, font, id, L"BUTTON", BS_PUSHBUTTON, 0) != nullptr;
}

void TButton::Command(WORD code) {
    if (code == BN_CLICKED && OnClick)
        OnClick(this);
}

} // namespace forms
