#pragma once

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace hushnow {

// A short non-recursive lock for real-time threads: it never puts the thread
// to sleep, so a holder is never descheduled by the lock itself. Only for
// sections of a few hundred nanoseconds that neither allocate nor block.
class SpinLock {
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock() noexcept {
        while (flag_.test_and_set(std::memory_order_acquire)) {
            // Spin on a plain read so the cache line stays shared until it frees.
            while (flag_.test(std::memory_order_relaxed)) pause();
        }
    }

    bool try_lock() noexcept { return !flag_.test_and_set(std::memory_order_acquire); }

    void unlock() noexcept { flag_.clear(std::memory_order_release); }

private:
    static void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#elif defined(__aarch64__) || defined(__arm__)
        asm volatile("yield");
#endif
    }

    std::atomic_flag flag_;
};

}  // namespace hushnow
