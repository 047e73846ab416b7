#include "solver/relaxation_pool.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace radon {

namespace {

// The signals the programs handle (Ctrl+C, the ends of a session, the Ctrl+C watchdog) are taken
// by the thread that started the pool, never by a worker: a worker starts with them blocked, as
// threads inherit the mask of the thread that starts them.
class ProgramSignalsBlocked {
  public:
    ProgramSignalsBlocked() {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM}) sigaddset(&blocked, signal);
        pthread_sigmask(SIG_BLOCK, &blocked, &saved_);
    }
    ~ProgramSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    ProgramSignalsBlocked(const ProgramSignalsBlocked&) = delete;
    ProgramSignalsBlocked& operator=(const ProgramSignalsBlocked&) = delete;

  private:
    sigset_t saved_;
};

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// A wait of more than some microseconds means the thread waited for has lost its core (more
// threads than free cores): the waiter then sleeps in short naps, which frees its core for it.
constexpr unsigned kBackoffSpins = 1000;
constexpr auto kBackoffSleep = std::chrono::microseconds(20);

// How long an idle worker keeps spinning before it sleeps.
constexpr auto kIdleSpin = std::chrono::milliseconds(2);

// One worker's mailbox, on its own cache line: the caller writes the task, then bumps the ticket.
struct alignas(64) Slot {
    std::atomic<std::uint32_t> ticket{0};
    const std::function<void(int)>* task = nullptr;
    int index = 0;
};

}  // namespace

void Backoff::pause() {
    if (spins_ < kBackoffSpins) {
        ++spins_;
        cpuRelax();
    } else {
        std::this_thread::sleep_for(kBackoffSleep);
    }
}

struct WorkerPool::Impl {
    std::mutex runMutex;  // one run at a time
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<std::thread> threads;
    alignas(64) std::atomic<int> pending{0};
    std::atomic<bool> stopping{false};
    alignas(64) std::atomic<int> awake{0};

    void work(Slot& slot) {
        std::uint32_t seen = 0;
        for (;;) {
            std::uint32_t ticket = slot.ticket.load(std::memory_order_acquire);
            if (ticket == seen) {
                const auto sleepAt = std::chrono::steady_clock::now() + kIdleSpin;
                unsigned spins = 0;
                while ((ticket = slot.ticket.load(std::memory_order_acquire)) == seen) {
                    cpuRelax();
                    if (++spins % 1024 == 0) {
                        if (std::chrono::steady_clock::now() > sleepAt) {
                            awake.fetch_sub(1, std::memory_order_relaxed);
                            slot.ticket.wait(seen, std::memory_order_acquire);
                            awake.fetch_add(1, std::memory_order_relaxed);
                        } else {
                            std::this_thread::yield();
                        }
                    }
                }
            }
            seen = ticket;
            if (stopping.load(std::memory_order_acquire)) return;
            (*slot.task)(slot.index);
            pending.fetch_sub(1, std::memory_order_release);
        }
    }

    // As many workers as asked for, or as the system will start.
    int grow(int workers) {
        const ProgramSignalsBlocked signalsBlocked;
        try {
            while (static_cast<int>(threads.size()) < workers) {
                auto slot = std::make_unique<Slot>();
                Slot& mailbox = *slot;
                threads.emplace_back([this, &mailbox] { work(mailbox); });
                awake.fetch_add(1, std::memory_order_relaxed);  // it starts spinning
                slots.push_back(std::move(slot));
            }
        } catch (const std::system_error&) {
        }
        return static_cast<int>(threads.size());
    }
};

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool;
    return pool;
}

WorkerPool::WorkerPool() : impl_(std::make_unique<Impl>()) {}

WorkerPool::~WorkerPool() {
    impl_->stopping.store(true, std::memory_order_release);
    for (auto& slot : impl_->slots) {
        slot->ticket.fetch_add(1, std::memory_order_release);
        slot->ticket.notify_one();
    }
    for (auto& thread : impl_->threads) thread.join();
}

int WorkerPool::reserve(int count) {
    if (count <= 1) return 1;
    std::lock_guard<std::mutex> lock(impl_->runMutex);
    return std::min(count, impl_->grow(count - 1) + 1);
}

int WorkerPool::awakeWorkers() const {
    return std::max(0, impl_->awake.load(std::memory_order_relaxed));
}

void WorkerPool::run(int count, const std::function<void(int)>& task) {
    if (count <= 1) {
        task(0);
        return;
    }
    std::lock_guard<std::mutex> lock(impl_->runMutex);
    if (impl_->grow(count - 1) < count - 1) throw std::logic_error("more threads than reserved");
    impl_->pending.store(count - 1, std::memory_order_relaxed);
    for (int i = 1; i < count; ++i) {
        Slot& slot = *impl_->slots[static_cast<std::size_t>(i - 1)];
        slot.task = &task;
        slot.index = i;
        slot.ticket.fetch_add(1, std::memory_order_release);
        slot.ticket.notify_one();
    }
    task(0);
    Backoff backoff;
    while (impl_->pending.load(std::memory_order_acquire) != 0) backoff.pause();
}

}  // namespace radon
