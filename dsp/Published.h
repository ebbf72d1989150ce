#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace hushnow {

// An immutable object that one writer (the main thread) replaces as a whole
// while one reader (an audio thread) keeps using it, without locks.
//
// The reader brackets every use with a ReadSection, which bumps an epoch
// counter on entry and on exit (odd = inside). The writer swaps the pointer,
// then looks at the epoch: if the reader is outside, nobody can hold the old
// object and it is freed at once; if the reader is inside, the old object is
// kept until the epoch has moved on, and freed by a later publish (or by the
// destructor). The reader never waits, allocates or frees; the writer never
// waits either.
//
// Exactly one thread reads at a time. Destroy the Published only once the
// reader has stopped.
template <typename T>
class Published {
public:
    explicit Published(std::unique_ptr<const T> initial) : current_(initial.get()), owned_(std::move(initial)) {}

    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    // Writer side: the object the reader will see from its next section on.
    const T& current() const { return *owned_; }

    // Writer side: replace the object. `next` must not be null.
    void publish(std::unique_ptr<const T> next) {
        assert(next);
        current_.exchange(next.get(), std::memory_order_seq_cst);
        // Seen after the swap: if the reader entered before this load it may
        // still hold the old object; any later entry reads the new pointer.
        const std::uint64_t epoch = readerEpoch_.load(std::memory_order_seq_cst);
        reclaim();
        if (epoch % 2 == 1) retired_.push_back({std::move(owned_), epoch});
        owned_ = std::move(next);
    }

    // Writer side: free every retired object the reader has left behind.
    void reclaim() {
        const std::uint64_t now = readerEpoch_.load(std::memory_order_acquire);
        std::erase_if(retired_, [now](const Retired& r) { return r.epoch != now; });
    }

    // Writer side: how many replaced objects are still waiting for the reader.
    std::size_t retiredCount() const { return retired_.size(); }

    // Reader side: the object stays valid for the life of the section.
    class ReadSection {
    public:
        explicit ReadSection(Published& p) : owner_(p) {
            owner_.readerEpoch_.fetch_add(1, std::memory_order_seq_cst);
            value_ = owner_.current_.load(std::memory_order_seq_cst);
        }
        ~ReadSection() { owner_.readerEpoch_.fetch_add(1, std::memory_order_release); }
        ReadSection(const ReadSection&) = delete;
        ReadSection& operator=(const ReadSection&) = delete;

        const T& operator*() const { return *value_; }
        const T* operator->() const { return value_; }

    private:
        Published& owner_;
        const T* value_ = nullptr;
    };

    ReadSection read() { return ReadSection(*this); }

private:
    struct Retired {
        std::unique_ptr<const T> object;
        std::uint64_t epoch;  // the reader's (odd) epoch when it was swapped out
    };

    std::atomic<const T*> current_;
    std::atomic<std::uint64_t> readerEpoch_{0};
    std::unique_ptr<const T> owned_;  // writer side: what current_ points at
    std::vector<Retired> retired_;    // writer side
};

}  // namespace hushnow
