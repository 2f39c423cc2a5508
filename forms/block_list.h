#pragma once
// A list of plain records kept in fixed blocks that never move. It grows without throwing: when
// memory runs out, Append refuses and the records it has stay as they are. The bookkeeping for
// every block it may ever need is reserved at the start, so growing never fails half-way.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace forms {

template <class T, std::size_t kPerBlock = 4096> class BlockList {
public:
    explicit BlockList(std::size_t limit) : limit_(limit) {
        blocks_.reserve(limit / kPerBlock + 1);
    }

    std::size_t Count() const { return count_; }
    // The new last record, value-initialised; null at the limit or when memory ran out.
    T *Append() {
        if (count_ >= limit_)
            return nullptr;
        if (count_ / kPerBlock == blocks_.size()) {
            T *block = new (std::nothrow) T[kPerBlock];
            if (block == nullptr)
                return nullptr;
            blocks_.emplace_back(block);
        }
        T &record = (*this)[count_++];
        record = T{};
        return &record;
    }
    // Forgets every record; the blocks are kept for the next ones.
    void Clear() { count_ = 0; }
    // Forgets the last record; its block is kept for the next one.
    void DropLast() {
        if (count_ > 0)
            --count_;
    }
    T &operator[](std::size_t index) { return blocks_[index / kPerBlock][index % kPerBlock]; }
    const T &operator[](std::size_t index) const {
        return blocks_[index / kPerBlock][index % kPerBlock];
    }

private:
    std::size_t limit_;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<T[]>> blocks_;
};

} // namespace forms
