#include "viewer/row_finder.h"

#include <utility>

RowFinder::RowFinder(forms::TForm &form, forms::TListView &list,
                     std::function<bool(std::size_t row)> highlighted,
                     std::function<bool()> highlightsOn)
    : form_(form), list_(list), highlighted_(std::move(highlighted)),
      highlightsOn_(std::move(highlightsOn)) {
    form_.BindMessage(RegisterWindowMessageW(FINDMSGSTRINGW),
                      [this](forms::TMessage &message) { DialogMessage(message); });
    form_.BindKey('F', MOD_CONTROL, [this] { Open(); });
    form_.BindKey(VK_F3, 0, [this] { Next(true); });
    form_.BindKey(VK_F3, MOD_SHIFT, [this] { Next(false); });
}

void RowFinder::Open() {
    if (dialog_ != nullptr) {
        SetActiveWindow(dialog_);
        return;
    }
    if (form_.Handle() == nullptr)
        return;
    request_ = {};
    request_.lStructSize = sizeof(request_);
    request_.hwndOwner = form_.Handle();
    // Whole words are not a log's question.
    request_.Flags =
        FR_HIDEWHOLEWORD | (dialogDown_ ? FR_DOWN : 0u) | (matchCase_ ? FR_MATCHCASE : 0u);
    request_.lpstrFindWhat = text_;
    request_.wFindWhatLen = kTextChars;
    dialog_ = ::FindTextW(&request_);
    if (dialog_ == nullptr) {
        MessageBeep(MB_OK);
        return;
    }
    form_.SetModelessDialog(dialog_);
    // The row found must be seen while the dialog has the focus.
    list_.ShowSelectionAlways(true);
}

void RowFinder::Close() {
    if (dialog_ != nullptr)
        DestroyWindow(dialog_);
    DialogGone();
}

void RowFinder::DialogGone() {
    dialog_ = nullptr;
    form_.SetModelessDialog(nullptr);
    list_.ShowSelectionAlways(false);
}

void RowFinder::DialogMessage(forms::TMessage &message) {
    // Only our own dialog's request: this number can come from any program, and its pointer is
    // then nothing of ours.
    if (reinterpret_cast<const FINDREPLACEW *>(message.LParam) != &request_)
        return;
    if (request_.Flags & FR_DIALOGTERM) {
        DialogGone();
        return;
    }
    if (!(request_.Flags & FR_FINDNEXT))
        return;
    text_[kTextChars - 1] = L'\0';
    searched_ = text_;
    matchCase_ = (request_.Flags & FR_MATCHCASE) != 0;
    dialogDown_ = (request_.Flags & FR_DOWN) != 0;
    FindText(dialogDown_);
}

void RowFinder::Next(bool down) {
    if (!searched_.empty()) {
        FindText(down);
        return;
    }
    if (!highlightsOn_ || !highlightsOn_()) {
        Open();
        return;
    }
    const std::size_t found = list_.FindShownRow(down, highlighted_);
    if (found == forms::TListView::kNoRow)
        MessageBeep(MB_OK);
    else
        list_.GoToShownRow(found);
}

void RowFinder::FindText(bool down) {
    const forms::TextMatch match(searched_.c_str(), matchCase_);
    const std::size_t found =
        list_.FindShownRow(down, [&](std::size_t row) { return list_.RowShowsText(row, match); });
    if (found != forms::TListView::kNoRow) {
        list_.GoToShownRow(found);
        return;
    }
    // As Notepad says it; the selection stays.
    const std::wstring said = L"Cannot find \"" + searched_ + L"\"";
    MessageBoxW(dialog_ != nullptr ? dialog_ : form_.Handle(), said.c_str(), L"Velloran",
                MB_OK | MB_ICONINFORMATION);
}
