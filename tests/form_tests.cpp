// Our form layer in this process, with the viewer's own window resource: the settings of the
// form that no other program can read (its place, font and colour).
#include "forms/form.h"
#include "viewer/form1_resource.h"

#include <gtest/gtest.h>

namespace {

// The viewer's form with one of its buttons, as the viewer makes it.
class ProbeForm : public forms::TForm {
public:
    ProbeForm() : TForm(kForm1Resource) { button = AddButton(kButton1Resource, nullptr); }
    forms::TButton *button;
};

} // namespace

TEST(Form1Resource, MainFormIsCentredInItsFontAndColour) {
    ProbeForm form;
    ASSERT_TRUE(form.CreateHandle(true, true));
    HWND window = form.Handle();

    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2)
        << "centred, not at the resource's Left 391";
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2)
        << "centred, not at the resource's Top 193";

    const auto font =
        reinterpret_cast<HFONT>(SendMessageW(form.button->Handle(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << "children take the form's font";
    LOGFONTW logFont{};
    ASSERT_EQ(GetObjectW(font, sizeof(logFont), &logFont), static_cast<int>(sizeof(logFont)));
    EXPECT_STREQ(logFont.lfFaceName, L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF");
    EXPECT_EQ(logFont.lfHeight, -12);
    EXPECT_EQ(logFont.lfCharSet, SHIFTJIS_CHARSET);

    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)),
              GetSysColorBrush(COLOR_BTNFACE))
        << "clBtnFace";
    form.DestroyHandle();
}
