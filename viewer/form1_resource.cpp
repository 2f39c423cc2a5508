#include "viewer/form1_resource.h"

using namespace forms;

const FormDescription kForm1Resource = {
    .className = L"TForm1",
    .left = 391,
    .top = 193,
    .clientWidth = 334,
    .clientHeight = 204,
    .caption = L"Form1",
    .borderIcons = biSystemMenu,
    .horzScrollBarVisible = false,
    .vertScrollBarVisible = false,
    .color = COLOR_BTNFACE,
    .font = {.charset = SHIFTJIS_CHARSET,
             .color = RGB(0, 0, 0),
             .height = -12,
             .name = L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF"}, // "ＭＳ Ｐゴシック"
    .formStyle = TFormStyle::fsStayOnTop,
    .keyPreview = true,
    .position = TPosition::poMainFormCenter,
    .scaled = false,
    .pixelsPerInch = 96,
    .textHeight = 12,
    // The buttons stay whole, and the list keeps its header and a row.
    .minClientWidth = 175,
    .minClientHeight = 100,
};

const ControlDescription kButton1Resource = {
    .left = 10,
    .top = 8,
    .width = 75,
    .height = 25,
    .caption = L"Start Hook",
    .tabOrder = 0,
    .align = TAlign::alNone,
    .anchors = akLeft | akTop,
};

const ControlDescription kButton2Resource = {
    .left = 90,
    .top = 8,
    .width = 75,
    .height = 25,
    .caption = L"StopHook",
    .tabOrder = 1,
    .align = TAlign::alNone,
    .anchors = akLeft | akTop,
};

const ListViewDescription kListView1Resource = {
    .control = {.left = 0,
                .top = 38,
                .width = 334,
                .height = 166,
                .caption = L"",
                .tabOrder = 2,
                // Below the buttons, filling the rest of the form as it is sized.
                .align = TAlign::alNone,
                .anchors = akLeft | akTop | akRight | akBottom},
    .gridLines = true,
    .multiSelect = false,
    .rowSelect = true,
    // Reports may come from any program: a flood stops here, at some 200 MB even with every
    // class name and title at full length, far beyond a long day of a busy desktop.
    .rowLimit = 200000,
};
