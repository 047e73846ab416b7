#include "batch/memory_budget.h"

#include <chrono>

namespace radon {

MemoryBudget::Share::~Share() {
    if (budget_ != nullptr) budget_->giveBack(bytes_);
}

MemoryBudget::Share MemoryBudget::take(double bytes, const std::atomic<bool>* cancel) {
    // A case too large for the whole budget is refused by its run at once, and takes nothing.
    if (!(bytes > 0) || bytes > bytes_) return Share(nullptr, 0);
    std::unique_lock<std::mutex> lock(mutex_);
    const auto stopped = [cancel] { return cancel != nullptr && cancel->load(); };
    // The cancel flag is raised by a signal, which wakes no one: it is looked at now and then.
    while (shares_ > 0 && taken_ + bytes > bytes_ && !stopped())
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    if (stopped()) return Share(nullptr, 0);
    taken_ += bytes;
    ++shares_;
    return Share(this, bytes);
}

double MemoryBudget::taken() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}

void MemoryBudget::giveBack(double bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken_ -= bytes;
        if (--shares_ == 0) taken_ = 0;
    }
    changed_.notify_all();
}

}  // namespace radon
