#pragma once
// Finding rows: the system's own Find dialog, modeless as Notepad has it, for a text in any cell
// the list shows; F3 and Shift+F3 for the next and the previous match of the text last looked
// for, and with no text yet the next and previous highlighted row. The search goes from the
// selected row, over shown rows only, and does not wrap.
#include "forms/form.h"

#include <windows.h>

#include <commdlg.h>

#include <cstddef>
#include <functional>
#include <string>

class RowFinder {
public:
    // Binds Ctrl+F, F3 and Shift+F3 to `form`. `highlighted` tells whether a row is highlighted,
    // `highlightsOn` whether any highlight is.
    RowFinder(forms::TForm &form, forms::TListView &list,
              std::function<bool(std::size_t row)> highlighted, std::function<bool()> highlightsOn);
    RowFinder(const RowFinder &) = delete;
    RowFinder &operator=(const RowFinder &) = delete;

    // Opens the dialog, or brings it forward when it is open.
    void Open();
    // F3 (`down`) and Shift+F3.
    void Next(bool down);
    // The dialog goes before the form does.
    void Close();

private:
    void DialogMessage(forms::TMessage &message);
    void FindText(bool down);
    void DialogGone();

    forms::TForm &form_;
    forms::TListView &list_;
    std::function<bool(std::size_t row)> highlighted_;
    std::function<bool()> highlightsOn_;
    static constexpr std::size_t kTextChars = 256;
    wchar_t text_[kTextChars] = {}; // what the dialog shows and writes
    FINDREPLACEW request_{};
    std::wstring searched_; // the text last looked for
    bool matchCase_ = false;
    bool dialogDown_ = true; // the dialog's direction, kept for its next opening
    HWND dialog_ = nullptr;
};
