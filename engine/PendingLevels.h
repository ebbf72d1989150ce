#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

namespace hushnow {

// The levels the capture thread hands to the publishing tick, without a lock.
//
// The envelope pair is sequence-counted: the writer makes the count odd,
// stores both levels and makes it even again; the reader copies them and
// retries when the count was odd or moved meanwhile, so it never sees the
// envelope of one buffer with the raw envelope of another. The peak is the
// largest since the last take: the writer raises it, the reader takes it
// and leaves "nothing yet" behind in one exchange, so no sample between two
// ticks escapes it.
//
// One writer (the capture thread) and one reader (the main thread); the
// writer never waits.
class PendingLevels {
public:
    struct Levels {
        double envelopeDb = -120;
        double rawEnvelopeDb = -120;
        double peakDb = -120;  // the largest since the previous take
    };

    // Writer side.
    void publish(double envelopeDb, double rawEnvelopeDb, double peakDb) noexcept {
        const std::uint32_t s = sequence_.load(std::memory_order_relaxed);
        sequence_.store(s + 1, std::memory_order_relaxed);
        // Release stores (plain stores on x86): a reader that sees either
        // level also sees the odd count before it.
        envelopeDb_.store(envelopeDb, std::memory_order_release);
        rawEnvelopeDb_.store(rawEnvelopeDb, std::memory_order_release);
        sequence_.store(s + 2, std::memory_order_release);

        // Only the reader's exchange can come between the load and the swap,
        // and it can do so once per tick, so this settles at once.
        double held = peakDb_.load(std::memory_order_relaxed);
        while ((held < peakDb || held == nothing) &&
               !peakDb_.compare_exchange_weak(held, peakDb, std::memory_order_release, std::memory_order_relaxed)) {
        }
    }

    // Reader side: the latest envelopes and the peak since the last take
    // (the previous take's peak when no buffer has come since).
    Levels take() {
        Levels result;
        for (;;) {
            const std::uint32_t before = sequence_.load(std::memory_order_acquire);
            if (before % 2 == 0) {
                result.envelopeDb = envelopeDb_.load(std::memory_order_acquire);
                result.rawEnvelopeDb = rawEnvelopeDb_.load(std::memory_order_acquire);
                if (sequence_.load(std::memory_order_relaxed) == before) break;
            }
        }
        const double peak = peakDb_.exchange(nothing, std::memory_order_acquire);
        if (peak != nothing) lastPeakDb_ = peak;
        result.peakDb = lastPeakDb_;
        return result;
    }

    // Reader side, while the writer is stopped: back to silence.
    void clear() {
        envelopeDb_.store(-120, std::memory_order_relaxed);
        rawEnvelopeDb_.store(-120, std::memory_order_relaxed);
        peakDb_.store(nothing, std::memory_order_relaxed);
        lastPeakDb_ = -120;
    }

private:
    static constexpr double nothing = -std::numeric_limits<double>::infinity();

    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<double> envelopeDb_{-120};
    std::atomic<double> rawEnvelopeDb_{-120};
    std::atomic<double> peakDb_{nothing};
    double lastPeakDb_ = -120;  // reader only
};

}  // namespace hushnow
