#include "viewer/row_hand_over.h"

#include <utility>

namespace {

class Locked {
public:
    explicit Locked(CRITICAL_SECTION &lock) : lock_(lock) { EnterCriticalSection(&lock_); }
    ~Locked() { LeaveCriticalSection(&lock_); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    CRITICAL_SECTION &lock_;
};

} // namespace

RowHandOver::RowHandOver(std::size_t limit) : limit_(limit) {
    InitializeCriticalSection(&lock_);
}

RowHandOver::~RowHandOver() {
    DeleteCriticalSection(&lock_);
}

bool RowHandOver::Put(ReadRow row) {
    const Locked locked(lock_);
    if (waiting_.size() >= limit_)
        return false;
    waiting_.push_back(std::move(row));
    return waiting_.size() == 1;
}

std::vector<ReadRow> RowHandOver::Take() {
    std::vector<ReadRow> taken;
    const Locked locked(lock_);
    taken.swap(waiting_);
    return taken;
}
