// The capture and output threads never wait: this program interposes the
// calls a thread blocks or allocates in (mutexes, condition variables,
// semaphores, futex waits, sleeps, and operator new and malloc) and counts
// those made on the two audio threads while every mode runs and the main
// thread reconfigures everything at once. After the first buffers the count
// must stay at zero.
#include "doubles/ScopedXdgHome.h"
#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "dsp/DetectionBands.h"
#include "doubles/FakeCaptureEngine.h"
#include "doubles/FakePlaybackEngine.h"
#include "doubles/FakeAudioDeviceService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer builds count allocations through the sanitizer runtime's malloc hook, so its
// installer is declared here to be called below.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
// Set only in sanitizer builds; it switches on the hook installation further down.
#define HUSHNOW_WATCH_MALLOC 1
#endif

namespace {

// What the watched thread did, by kind; only counted while `watching` is set.
enum Kind { mutexLock, conditionWait, semaphoreWait, futexWait, sleeping, allocation, kindCount };
// Indexed by Kind, so the order of these names must follow the enumerators; tally() prints them.
constexpr const char* kindNames[kindCount] = {"mutex lock", "condition wait", "semaphore wait",
                                              "futex wait", "sleep",          "allocation"};

// Thread-local, so each thread switches only its own counting on and off: the main thread's
// reconfiguring locks and allocations are never counted.
thread_local bool watching = false;
// Shared by all threads and updated with relaxed adds; the totals are read only after the counting
// threads have been joined.
std::atomic<long> counts[kindCount];

// Every interposed call passes through here, and only a thread that has set its own flag adds to
// the tally.
void count(Kind kind) {
    if (watching) counts[kind].fetch_add(1, std::memory_order_relaxed);
}

// Finds the next definition of a symbol after this program's in dynamic link order, so each
// interposer can forward to the real one, cast to the caller's function type.
template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

#if HUSHNOW_WATCH_MALLOC
// Each malloc seen by the sanitizer hook counts as one allocation on a watching thread.
void onMalloc(const volatile void*, std::size_t) { count(allocation); }
// Frees are left out of the tally; only taking memory is counted.
void onFree(const volatile void*) {}
// Runs at static initialization, so the hooks are in place before any test starts; the value is
// kept only so the call is made.
[[maybe_unused]] const int mallocHooked = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
#endif

// Backs the replaced operator new: a zero-byte request becomes one byte so a usable pointer comes
// back, and a failed malloc throws bad_alloc.
void* allocate(std::size_t size) {
    count(allocation);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

extern "C" {

// Defined here, this replaces the library's function for the whole program; the real one is looked
// up on the first call, kept in a static, and every call is forwarded to it after counting.
int pthread_mutex_lock(pthread_mutex_t* m) {
    static const auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    count(mutexLock);
    return real(m);
}

// Counted as a lock even though it never blocks: any use of a mutex on a watched thread is a fault
// here.
int pthread_mutex_trylock(pthread_mutex_t* m) {
    static const auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    count(mutexLock);
    return real(m);
}

// Spin locks and both read and write rwlock acquisitions fall under the same kind as mutexes.
int pthread_spin_lock(pthread_spinlock_t* l) {
    static const auto real = next<int (*)(pthread_spinlock_t*)>("pthread_spin_lock");
    count(mutexLock);
    return real(l);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    static const auto real = next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
    count(mutexLock);
    return real(l);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    static const auto real = next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    count(mutexLock);
    return real(l);
}

// Both untimed and timed condition waits count as condition waits.
int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
    static const auto real = next<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
    count(conditionWait);
    return real(c, m);
}

int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t) {
    static const auto real =
        next<int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*)>("pthread_cond_timedwait");
    count(conditionWait);
    return real(c, m, t);
}

// Timed and untimed semaphore waits share one kind.
int sem_wait(sem_t* s) {
    static const auto real = next<int (*)(sem_t*)>("sem_wait");
    count(semaphoreWait);
    return real(s);
}

int sem_timedwait(sem_t* s, const struct timespec* t) {
    static const auto real = next<int (*)(sem_t*, const struct timespec*)>("sem_timedwait");
    count(semaphoreWait);
    return real(s, t);
}

// Each of the three sleep calls counts as a sleep, however short the request.
int nanosleep(const struct timespec* request, struct timespec* remaining) {
    static const auto real = next<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
    count(sleeping);
    return real(request, remaining);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remaining) {
    static const auto real = next<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>("clock_nanosleep");
    count(sleeping);
    return real(clock, flags, request, remaining);
}

int usleep(useconds_t microseconds) {
    static const auto real = next<int (*)(useconds_t)>("usleep");
    count(sleeping);
    return real(microseconds);
}

// std::atomic<T>::wait and Qt's mutexes reach the kernel through syscall().
long syscall(long number, ...) {
    // Reads six argument words from the list and forwards them all to the real syscall; only futex
    // calls are tallied, any other system call passes through unseen.
    static const auto real = next<long (*)(long, ...)>("syscall");
    va_list list;
    va_start(list, number);
    long a[6];
    for (long& x : a) x = va_arg(list, long);
    va_end(list);
    if (number == SYS_futex) count(futexWait);
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

}  // extern "C"

// Every global new and new[] goes through allocate(), so each one made on a watching thread is
// counted.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Frees with std::free to match the malloc in allocate(); the sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace hushnow {
namespace {

// Builds one QCoreApplication for the whole run; argc and argv are statics because Qt requires
// them to stay valid as long as the application object lives.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "audio-thread-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Lists only the kinds with a nonzero count, so an empty string means nothing was counted, and a
// failing comparison prints which kinds occurred and how often.
std::string tally() {
    std::string text;
    for (int k = 0; k < kindCount; ++k)
        if (const long n = counts[k].load()) text += std::string(kindNames[k]) + ": " + std::to_string(n) + "; ";
    return text;
}

// Checks that the interposers see calls on a watched thread: one mutex lock, one sleep, and at
// least one allocation, and at the end clears the counts so the next test starts from zero.
TEST(Interposition, SeesWhatAThreadWaitsOn) {
    for (auto& c : counts) c = 0;
    std::thread([] {
        // Set inside the spawned thread, since the flag is thread-local.
        watching = true;
        pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
        pthread_mutex_lock(&m);
        pthread_mutex_unlock(&m);
        std::atomic<int> flag{1};
        flag.wait(0);  // returns at once: the value differs
        const struct timespec pause { 0, 1000 };
        nanosleep(&pause, nullptr);
        delete new int(1);
        watching = false;
    }).join();
    EXPECT_EQ(counts[mutexLock].load(), 1);
    EXPECT_EQ(counts[sleeping].load(), 1);
    // At least one, not exactly one: in a sanitizer build the new int is counted by operator new
    // and again by the malloc hook under it.
    EXPECT_GE(counts[allocation].load(), 1);
    for (auto& c : counts) c = 0;
}

// Buffers of a few sizes: noise over a tone on two channels, and now and
// then a broken buffer with a NaN in it.
struct Buffers {
    // Five buffers of 512, 256, 1024, 480 and 512 frames, each stored as left then right in one
    // vector; the seeded generator gives the same noise every run, in -0.2 to 0.2 ((0..2000 minus
    // 1000) / 5000) on a 0.3 sine, so clean samples stay within 0.5.
    Buffers() {
        unsigned seed = 3;
        for (int size : {512, 256, 1024, 480, 512}) {
            auto& samples = storage.emplace_back();
            samples.resize(2 * static_cast<std::size_t>(size));
            for (std::size_t i = 0; i < samples.size(); ++i) {
                seed = seed * 1664525u + 1013904223u;
                samples[i] = 0.3f * float(std::sin(0.05 * double(i))) + float(int(seed >> 9) % 2001 - 1000) / 5000.0f;
            }
            pointers.push_back({samples.data(), samples.data() + size});
            sizes.push_back(size);
        }
        // Sample 17 of the last buffer, on its left channel, becomes NaN; that is the broken
        // buffer the final check expects to be rejected.
        storage.back()[17] = std::nanf("");
    }
    // Wraps k over the five buffers; every view is two channels at 48000 Hz.
    AudioBufferView view(std::size_t k) {
        const std::size_t i = k % sizes.size();
        return AudioBufferView{pointers[i].data(), 2, sizes[i], 48000};
    }

    // Each inner vector is sized before its pointers are taken and never resized afterwards.
    std::vector<std::vector<float>> storage;
    std::vector<std::array<float*, 2>> pointers;
    std::vector<int> sizes;
};

TEST(AudioThreads, NeverWaitNorAllocateWhileTheMainThreadReconfiguresEverything) {
    ensureApplication();
    QTemporaryDir home;
    const test::ScopedXdgHome folders(home.path(), test::ScopedXdgHome::Folders::stateOnly);
    Settings settings(home.filePath("settings.json"));
    test::FakeAudioDeviceService devices;
    // Device 7 is the default input and one of the two the capture fake offers; device 21, "desk",
    // is the only playback device and the output chosen below.
    devices.records = {{7, "mic", "Mic", 2, 0}, {8, "usb", "USB", 1, 0}, {21, "desk", "Desk", 0, 2}};
    devices.defaultInput = 7;
    devices.grantedFrames = {{7, 512}};
    FakeMicrophonePermission permission;
    ManualClock clock;
    test::FakeCaptureEngine::Shared engine;
    engine.inputDevices = {7, 8};
    test::FakePlaybackEngine::Shared playback;
    playback.outputDevices = {21};

    // The output's engine shares `playback` with the test, so the test reaches the render callback
    // through playback.render and drives it from its own thread.
    AudioOutput output(std::make_unique<test::FakePlaybackEngine>(playback), devices);
    AudioMonitor monitor(settings, std::make_unique<test::FakeCaptureEngine>(engine), permission, devices, clock,
                         home.filePath("profiles"));
    monitor.setOutput(&output);
    settings.setProcessAudio(true);
    settings.setOutputDeviceUID(QStringLiteral("desk"));
    monitor.addSpectrumClient();
    monitor.start();
    ASSERT_EQ(monitor.status(), MonitorStatus::running());
    // Starting an audition starts the output, which is what installs the render callback checked
    // next.
    output.audition(440, -20, ToneShape::noiseBand);
    ASSERT_TRUE(playback.render);

    // Each audio thread watches itself once it is past its first buffers.
    constexpr long warmUp = 32;
    // Cleared after setup, so only what the audio threads do from here on is counted.
    for (auto& c : counts) c = 0;
    std::atomic<bool> stop{false};
    std::atomic<long> captured{0}, rendered{0};
    std::thread capture([&] {
        // Built before watching starts, so its own allocations are never counted.
        Buffers b;
        for (std::size_t k = 0; !stop.load(std::memory_order_relaxed); ++k) {
            if (k == warmUp) watching = true;
            // Buffer 0 (512 frames) most of the time, and every sixteenth round buffer k/16 mod 5:
            // at k = 64, past the warm-up, k/16 = 4 picks the buffer with the NaN.
            monitor.process(b.view(k % 16 == 0 ? k / 16 : 0));
            // The clock moves on by one 512-frame buffer each round, whatever size was actually
            // processed.
            clock.advance(512.0 / 48000);
            captured.fetch_add(1, std::memory_order_relaxed);
        }
        watching = false;
    });
    std::thread out([&] {
        // Allocated before warm-up so the render loop itself never allocates.
        std::vector<float> left(512), right(512);
        std::array<float*, 2> channels{left.data(), right.data()};
        const AudioBufferView view{channels.data(), 2, 512, 48000};
        for (long k = 0; !stop.load(std::memory_order_relaxed); ++k) {
            if (k == warmUp) watching = true;
            // Cleared each round so every render starts from silence.
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            playback.render(view);
            rendered.fetch_add(1, std::memory_order_relaxed);
            if (k % 64 == 0) {
                watching = false;  // yielding is the test's own pacing, not the render's
                std::this_thread::yield();
                // Counting comes back on only once the warm-up is over.
                watching = k >= warmUp;
            }
        }
        watching = false;
    });
    // Spins with yield, not a lock or sleep; the main thread is not watched anyway.
    const auto waitFor = [](std::atomic<long>& counter, long target) {
        while (counter.load() < target) std::this_thread::yield();
    };
    // Both threads are past warm-up, and counting, before any reconfiguration begins.
    waitFor(captured, warmUp + 8);
    waitFor(rendered, warmUp + 8);

    const DetectionFilterMode modes[] = {DetectionFilterMode::off, DetectionFilterMode::voice,
                                         DetectionFilterMode::custom, DetectionFilterMode::trained};
    const ToneShape shapes[] = {ToneShape::sine, ToneShape::triangle, ToneShape::square, ToneShape::noiseBand};
    std::vector<TrainedProfile> made;
    // Eighty rounds, each changing every detector setting at once before flushing, so the capture
    // thread meets new setups while it runs.
    for (int i = 0; i < 80; ++i) {
        settings.setMode(i % 2 ? DetectorMode::peak : DetectorMode::rms);
        settings.setAttackMs(1 + i % 50);
        settings.setReleaseMs(50 + i % 400);
        settings.setDetectionFilterMode(modes[i % 4]);
        settings.setSidechainHighpassHz(100 + 10 * (i % 20));
        settings.setSidechainSlope(6 + 6 * (i % 16));
        settings.setWeighting(i % 3 ? LevelWeighting::aWeighted : LevelWeighting::flat);
        // Goes through -1, 0, 1 and 2; the last is past the two channels the buffers carry.
        settings.setInputChannel(i % 4 - 1);
        settings.setThresholdDb(-40 + i % 30);
        settings.setRatio(1 + i % 8);
        settings.setAutoMakeup(i % 5 == 0);
        monitor.flushDetectorSetup();

        // One profile is added each round and the oldest removed once more than three exist, so
        // adds and removals both reach the running path.
        TrainedProfile p;
        p.id = Uuid::random();
        p.weights.assign(DetectionBands::count, 1.0f / float(1 + i % 5));
        monitor.profiles().add(p);
        made.push_back(p);
        if (made.size() > 3) {
            monitor.profiles().remove(made.front());
            made.erase(made.begin());
        }

        // Each round changes the audition's frequency (200 Hz up to 4150 Hz), level (-30 to -11)
        // and shape.
        output.audition(200 + 50 * i, -30 + i % 20, shapes[i % 4]);
        // Processing goes off at rounds 3, 13, 23 and so on, and back on three rounds later.
        if (i % 10 == 3) settings.setProcessAudio(false);
        if (i % 10 == 6) settings.setProcessAudio(true);
        // At rounds 10, 30, 50 and 70 the output is detached from the monitor and attached again.
        if (i % 20 == 10) {
            monitor.setOutput(nullptr);
            monitor.setOutput(&output);
        }
        // Training starts at rounds 0, 20, 40 and 60 and finishes 15 rounds later; the cancel
        // after the loop ends any session still open.
        if (i % 20 == 0) monitor.trainer().startTraining();
        if (i % 20 == 15) (void)monitor.trainer().finishTraining("watched");
        monitor.trainer().observeForTraining();
        monitor.pump();
        // Each round waits for three more buffers on each thread, so every change lands while both
        // threads are busy.
        const long c = captured.load(), r = rendered.load();
        waitFor(captured, c + 3);
        waitFor(rendered, r + 3);
    }
    // Each thread clears its own flag as it leaves its loop, before the joins.
    stop = true;
    capture.join();
    out.join();
    monitor.trainer().cancelTraining();

    EXPECT_EQ(tally(), "");
    EXPECT_GT(monitor.detectionPath().rejectedBuffers(), 0);  // the broken buffer was seen, and set aside
}

}  // namespace
}  // namespace hushnow
