#include "forms/row_store.h"

#include <algorithm>

namespace forms {

std::size_t RowStore::Append() {
    rows_.push_back(Row{});
    return rows_.size() - 1;
}

void RowStore::SetCaption(std::size_t row, std::wstring_view text) {
    rows_[row].caption = Store(text);
}

void RowStore::SetSubItem(std::size_t row, std::wstring_view text) {
    rows_[row].subItem = Store(text);
}

std::uint32_t RowStore::Store(std::wstring_view text) {
    if (text.empty())
        return kEmpty;
    const std::size_t needed = std::min<std::size_t>(text.size(), kChunkChars - 1) + 1;
    if (kChunkChars - used_ < needed) {
        chunks_.push_back(std::make_unique<wchar_t[]>(kChunkChars));
        used_ = 0;
    }
    wchar_t *target = chunks_.back().get() + used_;
    std::copy_n(text.data(), needed - 1, target);
    target[needed - 1] = L'\0';
    const auto offset = static_cast<std::uint32_t>((chunks_.size() - 1) * kChunkChars + used_);
    used_ += static_cast<std::uint32_t>(needed);
    return offset;
}

const wchar_t *RowStore::At(std::uint32_t offset) const {
    if (offset == kEmpty)
        return L"";
    return chunks_[offset / kChunkChars].get() + offset % kChunkChars;
}

} // namespace forms
