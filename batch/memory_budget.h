#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace radon {

// The memory the cases of a study side by side may take together: a case waits to start until
// its estimate fits beside those running. A case alone always starts.
class MemoryBudget {
  public:
    explicit MemoryBudget(double bytes) : bytes_(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // A case's part of the budget, given back when it goes.
    class Share {
      public:
        Share(Share&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
            other.budget_ = nullptr;
        }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        Share& operator=(Share&&) = delete;
        ~Share();

      private:
        friend class MemoryBudget;
        Share(MemoryBudget* budget, double bytes) : budget_(budget), bytes_(bytes) {}
        MemoryBudget* budget_;
        double bytes_;
    };

    // Waits until the bytes fit beside the shares taken (or none is taken), or the cancel flag is
    // raised (the share is then empty). Bytes beyond the whole budget take nothing: such a run is
    // refused as soon as it starts.
    Share take(double bytes, const std::atomic<bool>* cancel);

    double taken() const;

  private:
    void giveBack(double bytes);
    double bytes_;
    double taken_ = 0;
    int shares_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace radon
