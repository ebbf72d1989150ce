#include "dsp/PassthroughRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace hushnow {
namespace {

// A capture thread writes a numbered sequence in blocks of 256 while an output
// thread reads blocks of 300. A full ring drops the rest of a written block and
// a backlog is dropped with a crossfade at the start of a read block, so the
// frames that arrive must rise, and each may only jump ahead to the start of a
// written block, or anywhere within the crossfade at the start of a read
// block. Anything else is a torn copy.
TEST(PassthroughRingRace, ConcurrentProducerAndConsumerKeepTheSequenceInOrder) {
    constexpr int total = 300000;  // floats count exactly far beyond this
    constexpr int writeBlock = 256;
    constexpr int readBlock = 300;
    PassthroughRing ring(4096, 0);
    ring.configure(writeBlock, 48000);  // target 1920
    std::atomic<bool> done{false};

    std::thread producer([&] {
        std::vector<float> block(writeBlock);
        for (int next = 1; next <= total; next += writeBlock) {
            for (int i = 0; i < writeBlock; ++i) block[static_cast<std::size_t>(i)] = static_cast<float>(next + i);
            ring.write(block.data(), writeBlock);
            std::this_thread::yield();
        }
        done = true;
    });

    const auto startsWriteBlock = [](long v) { return (v - 1) % writeBlock == 0; };
    std::vector<float> out(readBlock);
    long last = 0;
    long received = 0;
    std::string fault;
    while (fault.empty()) {
        const bool finished = done;
        ring.read(out.data(), readBlock);
        if (out[0] == 0.0f) {
            for (float v : out)
                if (v != 0.0f) fault = "silence mixed with samples";
            if (finished) break;  // the producer is gone and the ring cannot fill a block
        } else {
            for (std::size_t i = 0; i < out.size() && fault.empty(); ++i) {
                if (i < std::size_t(PassthroughRing::crossfadeFrames) && out[i] != float(long(out[i]))) {
                    // A blend of two rising frames: above the last one, and rising.
                    if (out[i] <= float(last)) fault = "crossfade fell back at " + std::to_string(i);
                    if (i + 1 < out.size() && out[i + 1] <= out[i]) fault = "crossfade does not rise";
                    continue;
                }
                const long v = static_cast<long>(out[i]);
                const bool step =
                    v == last + 1 ||
                    (v > last && (startsWriteBlock(v) || i <= std::size_t(PassthroughRing::crossfadeFrames)));
                if (static_cast<float>(v) != out[i] || !step)
                    fault = std::to_string(v) + " after " + std::to_string(last);
                last = v;
            }
            received += readBlock;
        }
        std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(fault, "");
    EXPECT_GT(received, 0);
}

}  // namespace
}  // namespace hushnow
