#include "forms/row_store.h"

#include <algorithm>
#include <new>

namespace forms {

RowStore::RowStore(std::size_t rowLimit)
    : rowLimit_(rowLimit), chunkLimit_(rowLimit * kCharsPerRow / kChunkChars + 1),
      rowList_(rowLimit) {
    chunks_.reserve(chunkLimit_);
}

std::optional<std::size_t> RowStore::Append() {
    if (full_ || Count() >= rowLimit_) {
        full_ = true;
        return std::nullopt;
    }
    // Room for the new row's own texts before it counts, so that a row is never shown blank for
    // want of memory.
    if (kChunkChars - used_ < kRowTextChars && !AddChunk()) {
        full_ = true;
        return std::nullopt;
    }
    if (rowList_.Append() == nullptr) {
        full_ = true;
        return std::nullopt;
    }
    return Count() - 1;
}

bool RowStore::SetCaption(std::size_t row, std::wstring_view text) {
    return SetText(row, &Row::caption, text);
}

bool RowStore::EditCaption(std::size_t row, std::wstring_view text) {
    return SetText(row, &Row::edited, text);
}

bool RowStore::SetSubItem(std::size_t row, std::wstring_view text) {
    return SetText(row, &Row::subItem, text);
}

bool RowStore::SetText(std::size_t row, std::uint32_t Row::*field, std::wstring_view text) {
    if (row >= Count())
        return false;
    const std::uint32_t offset = Store(text);
    if (offset == kNotStored)
        return false;
    RowAt(row).*field = offset;
    return true;
}

std::uint32_t RowStore::Store(std::wstring_view text) {
    if (text.empty())
        return kEmpty;
    const std::size_t needed = std::min<std::size_t>(text.size(), kChunkChars - 1) + 1;
    if (kChunkChars - used_ < needed && !AddChunk()) {
        full_ = true;
        return kNotStored;
    }
    wchar_t *target = chunks_.back().get() + used_;
    std::copy_n(text.data(), needed - 1, target);
    target[needed - 1] = L'\0';
    const auto offset = static_cast<std::uint32_t>((chunks_.size() - 1) * kChunkChars + used_);
    used_ += static_cast<std::uint32_t>(needed);
    return offset;
}

bool RowStore::AddChunk() {
    // Captions edited over and over would otherwise grow the store without end.
    wchar_t *chunk =
        chunks_.size() < chunkLimit_ ? new (std::nothrow) wchar_t[kChunkChars] : nullptr;
    if (chunk == nullptr)
        return false;
    chunks_.emplace_back(chunk);
    used_ = 0;
    return true;
}

const wchar_t *RowStore::At(std::uint32_t offset) const {
    if (offset == kEmpty)
        return L"";
    return chunks_[offset / kChunkChars].get() + offset % kChunkChars;
}

} // namespace forms
