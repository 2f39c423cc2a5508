#include "viewer/row_highlights.h"

bool RowHighlights::ByName() const {
    for (std::size_t i = 0; i < table_.Count(); ++i) {
        if (table_.At(i).kind == FilterKind::HideProgram)
            return true;
    }
    return false;
}

bool RowHighlights::Highlighted(const FilteredRow &row) const {
    for (std::size_t i = 0; i < table_.Count(); ++i) {
        if (RowFilters::Hides(table_.At(i), row))
            return true;
    }
    return false;
}

std::wstring RowHighlights::MenuText(const Filter &highlight) {
    // The Hide filter's text, highlighting instead.
    std::wstring text = RowFilters::MenuText(highlight);
    constexpr std::size_t kHide = 4; // "Hide"
    return text.compare(0, kHide, L"Hide") == 0 ? L"Highlight" + text.substr(kHide) : text;
}
