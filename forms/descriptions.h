#pragma once
// What a form's resource says about it and its children: plain data, read once when the windows
// are made.
#include <windows.h>

#include <cstddef>

namespace forms {

enum BorderIcon : unsigned {
    biSystemMenu = 1,
    biMinimize = 2,
    biMaximize = 4,
};

enum class TFormStyle { fsNormal, fsStayOnTop };

// poMainFormCenter on the main form itself centres it on the screen, as for poScreenCenter.
enum class TPosition { poDesigned, poScreenCenter, poMainFormCenter };

enum class TAlign { alNone, alTop, alBottom, alClient };

enum Anchor : unsigned {
    akLeft = 1,
    akTop = 2,
    akRight = 4,
    akBottom = 8,
};

struct FontDescription {
    BYTE charset;
    COLORREF color;
    int height; // negative: character height in pixels, as LOGFONT has it
    const wchar_t *name;
};

struct FormDescription {
    const wchar_t *className;
    int left;
    int top;
    int clientWidth;
    int clientHeight;
    const wchar_t *caption;
    unsigned borderIcons;
    // Forms here never scroll; both bars stay hidden when these are false.
    bool horzScrollBarVisible;
    bool vertScrollBarVisible;
    int color; // a system colour index, such as COLOR_BTNFACE
    FontDescription font;
    TFormStyle formStyle;
    bool keyPreview; // no form here handles keys itself, so the preview changes nothing
    TPosition position;
    bool scaled;
    int pixelsPerInch;
    int textHeight;
    // The smallest client area the user may size the form to; 0 for no limit.
    int minClientWidth;
    int minClientHeight;
};

struct ControlDescription {
    int left;
    int top;
    int width;
    int height;
    const wchar_t *caption;
    int tabOrder;
    TAlign align;
    unsigned anchors;
};

struct ListViewDescription {
    ControlDescription control;
    bool gridLines;
    bool multiSelect;
    // A click anywhere in a row selects the whole row, not only its first cell.
    bool rowSelect;
    // Rows the list holds at most; it refuses more, keeping those it has.
    std::size_t rowLimit;
};

} // namespace forms
