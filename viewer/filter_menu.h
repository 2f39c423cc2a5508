#pragma once
// The filter and highlight choices of the list's context menu: for the row it was opened on, and
// for the filters and highlights that are on.
#include "viewer/row_filters.h"
#include "viewer/row_highlights.h"

#include <windows.h>

#include <string>

// What the menu may offer for the row it was opened on.
struct MenuRow {
    bool present = false;                // false: the menu was opened on no row
    std::wstring program;                // empty when the row has no program name
    std::uint32_t process = 0xFFFFFFFFu; // in ProgramNames; kUnknown when not told
    DWORD processId = 0;
    std::wstring className;
};

// Appends the choices to `menu`, with commands from `firstCommand` on.
void AddFilterChoices(HMENU menu, UINT firstCommand, const RowFilters &filters, const MenuRow &row,
                      std::size_t rowCount);
// Carries out `choice` of them; true when the filters changed.
bool ApplyFilterChoice(UINT choice, RowFilters &filters, const MenuRow &row, std::size_t rowCount);

// The highlight choices for `row` and the "Highlights" submenu, with commands from `firstCommand`.
void AddHighlightChoices(HMENU menu, UINT firstCommand, const RowHighlights &highlights,
                         const MenuRow &row);
// Carries out `choice` of them; true when the highlights changed.
bool ApplyHighlightChoice(UINT choice, RowHighlights &highlights, const MenuRow &row);
