// The detection path allocates nothing once it has seen a buffer of the
// device's size. This program replaces the global operator new and delete
// (and, under AddressSanitizer, watches malloc too) and counts what the
// measuring thread allocates while buffers run through process().
#include "tests/audio/MonitorFixture.h"

#include "dsp/DetectionBands.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes own malloc; they call these hooks on every one.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
// Makes the counter test below expect the sanitizer's malloc hook to count as well.
#define HUSHNOW_WATCH_MALLOC 1
#endif

namespace {

// Counted only on the thread that asked for it, only while it asks.
thread_local bool counting = false;
// thread_local keeps allocations made by any other thread out of the count, such as an output
// thread.
thread_local long allocations = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocations;
    // A zero-byte request asks malloc for one byte; on failure it throws, as the throwing operator
    // new must.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (counting) ++allocations;
    const auto a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment. For example, 100 bytes at 64
    // round to (100 + 63) / 64 * 64 = 128, and 0 bytes become 64.
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}

#if HUSHNOW_WATCH_MALLOC
// The sanitizer calls this for every malloc, including the one inside allocate, so one operator
// new counts twice.
void onMalloc(const volatile void*, std::size_t) {
    if (counting) ++allocations;
}
// Frees are not counted; the hook exists only because installation takes both.
void onFree(const volatile void*) {}
// Installed during static initialisation, before any test runs.
[[maybe_unused]] const int mallocHooked = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
#endif

}  // namespace

// Every form of new routes through allocate or allocateAligned, so no allocation path escapes the
// count.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms turn bad_alloc into a null return.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return operator new(size, alignment, tag);
}

// Every new above hands out memory from malloc or aligned_alloc, so each delete form can release
// it with std::free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace hushnow::test {
namespace {

// Counts the allocations of the calling thread inside `work`.
template <typename Work>
long allocationsDuring(Work&& work) {
    // Resets the count, then counts only while `work` runs.
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}

TEST(AllocationCounter, SeesWhatItShould) {
#if HUSHNOW_WATCH_MALLOC
    // operator new, and the malloc under it.
    EXPECT_EQ(allocationsDuring([] { std::vector<float> v(10); }), 2);
    EXPECT_EQ(allocationsDuring([] { std::free(std::malloc(16)); }), 1);
#else
    EXPECT_EQ(allocationsDuring([] { std::vector<float> v(10); }), 1);
#endif
}

struct ModeCase {
    const char* name;
    LevelWeighting weighting;
    DetectionFilterMode filter;
    int slope;
    // Each profile gets a full-length weight vector; see the loop in the test.
    int profiles;  // enabled trained profiles
    bool passthrough;
    bool training;
    ToneShape tone;  // what the output thread plays meanwhile
};

class MonitorAllocations : public MonitorTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MonitorAllocations, NoneAfterTheFirstBuffer) {
    const ModeCase& c = GetParam();
    settings->setWeighting(c.weighting);
    settings->setDetectionFilterMode(c.filter);
    settings->setSidechainSlope(c.slope);
    settings->setProcessAudio(c.passthrough);
    for (int p = 0; p < c.profiles; ++p) {
        TrainedProfile profile;
        profile.id = Uuid::random();
        // Weights of 1, 1/2 and 1/3 give each profile a distinct uniform shape.
        profile.weights.assign(DetectionBands::count, 1.0f / float(p + 1));
        monitor->profiles().add(profile);
    }
    attachOutput();
    monitor->addSpectrumClient();
    startListening();
    if (c.training) {
        monitor->trainer().startTraining();
        ASSERT_TRUE(monitor->trainer().isCapturingAudio());
    }

    // Stereo noise and a tone, as a room would sound.
    std::vector<TestSignal> buffers;
    unsigned seed = 1;
    for (int k = 0; k < 8; ++k) {
        // A 700 Hz sine of amplitude 0.3 in two channels, 512 frames per buffer, each starting at
        // frame 512·k so the phase continues across buffers.
        TestSignal s = TestSignal::sine(700, 0.3, 512, 512L * k, 48000, 2);
        for (int ch = 0; ch < 2; ++ch)
            for (float& v : s.channel(ch)) {
                seed = seed * 1664525u + 1013904223u;
                // A fixed-seed generator makes the noise the same on every run. int(seed >> 9) is
                // non-negative, so the added value lies in -0.25..0.25.
                v += float(int(seed >> 9) % 2001 - 1000) / 4000.0f;
            }
        buffers.push_back(std::move(s));
    }
    std::vector<AudioBufferView> views;
    for (TestSignal& s : buffers) views.push_back(s.view());
    // The output buffers and views are built before counting starts, so their own allocations are
    // excluded.
    std::vector<float> left(512), right(512);
    std::array<float*, 2> outputChannels{left.data(), right.data()};
    const AudioBufferView outputView{outputChannels.data(), 2, 512, 48000};

    // The output thread pulls its one callback meanwhile: the audition tone
    // and the pass-through summed.
    output->audition(440, -20, c.tone);
    ASSERT_TRUE(playback.render);

    // Only this first buffer is allowed to allocate; everything after it is counted.
    monitor->process(views[0]);  // the first buffer may set things up

    const long counted = allocationsDuring([&] {
        // 399 more buffers cycle through the eight views, and the manual clock advances one
        // buffer's length, about 10.7 ms, each time.
        for (int k = 1; k < 400; ++k) {
            clock.advance(512.0 / 48000);
            monitor->process(views[std::size_t(k) % views.size()]);
            // Each render starts from silence.
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            playback.render(outputView);
        }
    });
    EXPECT_EQ(counted, 0) << c.name;

    if (c.passthrough) {
        EXPECT_TRUE(output->isPassingThrough());
        EXPECT_GT(output->ring().availableFrames(), 0);
    }
    if (c.training) {
        // 400 buffers of 512 frames, the uncounted first one included, gives 204800 captured
        // frames.
        EXPECT_EQ(monitor->trainer().capturedFrames(), 400u * 512u);
    }
    // One active weight set per enabled profile; zero in the cases without profiles.
    EXPECT_EQ(monitor->activeWeights().size(), std::size_t(c.profiles));
}

// Eight cases cover both weightings, every filter mode, slopes of 12, 24 and 48, profiles,
// pass-through, training capture and each tone shape.
INSTANTIATE_TEST_SUITE_P(
    Modes, MonitorAllocations,
    ::testing::Values(ModeCase{"flat, filter off", LevelWeighting::flat, DetectionFilterMode::off, 12, 0, false, false,
                               ToneShape::sine},
                      ModeCase{"A-weighted, voice", LevelWeighting::aWeighted, DetectionFilterMode::voice, 12, 0, false,
                               false, ToneShape::triangle},
                      ModeCase{"custom at 48 dB/octave", LevelWeighting::aWeighted, DetectionFilterMode::custom, 48, 0,
                               false, false, ToneShape::square},
                      ModeCase{"trained, three profiles", LevelWeighting::aWeighted, DetectionFilterMode::trained, 12,
                               3, false, false, ToneShape::noiseBand},
                      ModeCase{"trained, no profiles", LevelWeighting::flat, DetectionFilterMode::trained, 12, 0, false,
                               false, ToneShape::sine},
                      ModeCase{"pass-through", LevelWeighting::aWeighted, DetectionFilterMode::voice, 12, 0, true,
                               false, ToneShape::triangle},
                      ModeCase{"training capture", LevelWeighting::flat, DetectionFilterMode::off, 12, 0, false, true,
                               ToneShape::square},
                      ModeCase{"everything at once", LevelWeighting::aWeighted, DetectionFilterMode::trained, 24, 3,
                               true, true, ToneShape::noiseBand}));

TEST_F(MonitorTest, ABufferBeyondThePreparedSizeIsWorkedInPiecesWithoutAllocating) {
    settings->setProcessAudio(true);
    attachOutput();
    startListening();
    TestSignal normal = TestSignal::sine(300, 0.3, 512, 0, 48000, 2);
    // 3 × defaultMaxFrames + 100 frames must be worked as pieces within the prepared size.
    // Alternating it with 512-frame buffers also switches the size back and forth.
    TestSignal big = TestSignal::sine(300, 0.3, 3 * DetectionPath::defaultMaxFrames + 100, 0, 48000, 2);
    const AudioBufferView normalView = normal.view();
    const AudioBufferView bigView = big.view();
    // The 512-frame buffer sets things up outside the count.
    monitor->process(normalView);
    EXPECT_EQ(allocationsDuring([&] {
                  for (int k = 0; k < 20; ++k) {
                      monitor->process(bigView);
                      monitor->process(normalView);
                  }
              }),
              0);
    // Frames in the ring show that pass-through actually ran during the loop.
    EXPECT_GT(output->ring().availableFrames(), 0);
}

}  // namespace
}  // namespace hushnow::test
