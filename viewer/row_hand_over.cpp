#include "viewer/row_hand_over.h"

#include <new>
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

RowHandOver::Batch::~Batch() {
    while (first_ != nullptr) {
        for (std::size_t i = 0; i < first_->count; ++i) {
            if (first_->rows[i].Process.Handle != nullptr)
                CloseHandle(first_->rows[i].Process.Handle);
        }
        delete std::exchange(first_, first_->next);
    }
}

RowHandOver::Batch::Batch(Batch &&other) noexcept
    : first_(std::exchange(other.first_, nullptr)), readerCaughtUp_(other.readerCaughtUp_) {}

RowHandOver::RowHandOver(std::size_t limit) : limit_(limit) {
    InitializeCriticalSection(&lock_);
}

RowHandOver::~RowHandOver() {
    const Batch rest(first_, false);
    DeleteCriticalSection(&lock_);
}

void RowHandOver::StartWaiting(std::uint32_t nowMs) {
    caughtUp_ = false;
    if (!clockRunning_) {
        clockRunning_ = true;
        waitingSinceMs_ = nowMs;
    }
}

bool RowHandOver::WakeDue(std::uint32_t nowMs, bool whenever) {
    if (wakeOnItsWay_ || (!whenever && nowMs - waitingSinceMs_ < kWakeGapMs))
        return false;
    wakeOnItsWay_ = true;
    return true;
}

bool RowHandOver::Put(const ReadRow &row, std::uint32_t nowMs) {
    const Locked locked(lock_);
    StartWaiting(nowMs);
    Block *block = last_;
    if (waiting_ < limit_ && (block == nullptr || block->count == kRowsPerBlock)) {
        block = new (std::nothrow) Block;
        if (block != nullptr) {
            block->next = nullptr;
            block->count = 0;
            (last_ != nullptr ? last_->next : first_) = block;
            last_ = block;
        }
    }
    if (waiting_ >= limit_ || block == nullptr) {
        refused_ = true;
        if (row.Process.Handle != nullptr)
            CloseHandle(row.Process.Handle);
    } else {
        block->rows[block->count++] = row;
        ++waiting_;
    }
    return WakeDue(nowMs, false);
}

bool RowHandOver::CountGone(std::uint32_t nowMs) {
    const Locked locked(lock_);
    StartWaiting(nowMs);
    ++gone_;
    return WakeDue(nowMs, false);
}

bool RowHandOver::Overdue(std::uint32_t nowMs) {
    const Locked locked(lock_);
    return clockRunning_ && WakeDue(nowMs, false);
}

bool RowHandOver::CaughtUp(std::uint32_t nowMs) {
    const Locked locked(lock_);
    caughtUp_ = true;
    const bool owed = takenUnread_ || waiting_ > 0 || gone_ > 0 || refused_;
    return owed && WakeDue(nowMs, true);
}

void RowHandOver::WakeFailed() {
    const Locked locked(lock_);
    wakeOnItsWay_ = false;
}

bool RowHandOver::TakeOwedWake() {
    const Locked locked(lock_);
    if (wakeOnItsWay_ || (waiting_ == 0 && !refused_ && gone_ == 0 && !(takenUnread_ && caughtUp_)))
        return false;
    wakeOnItsWay_ = true;
    return true;
}

RowHandOver::Batch RowHandOver::Take() {
    const Locked locked(lock_);
    wakeOnItsWay_ = false;
    clockRunning_ = false;
    waiting_ = 0;
    last_ = nullptr;
    takenUnread_ = !caughtUp_ && (takenUnread_ || first_ != nullptr);
    return Batch(std::exchange(first_, nullptr), caughtUp_);
}

bool RowHandOver::TakeRefused() {
    const Locked locked(lock_);
    return std::exchange(refused_, false);
}

std::uint64_t RowHandOver::TakeGone() {
    const Locked locked(lock_);
    return std::exchange(gone_, 0);
}
