#pragma once
// The filter choices of the list's context menu: for the row it was opened on, and for the
// filters that are on.
#include "viewer/row_filters.h"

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
