// A long classroom day through the monitor on the manual clock: talk, a
// noisy group, silence, clipping and now and then a NaN burst from a broken
// driver, in ten-minute lessons, with pass-through on (the output side read
// as a device would) and two trained profiles enabled. It prints the
// resident memory each simulated hour, the containers' sizes, and whether
// every lesson triggered and cleared at exactly the same moments as the
// first one.
//
//   bench_soak [hours]     (8 by default)
#include "doubles/ScopedXdgHome.h"
#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/SilentPlaybackEngine.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "dsp/DetectionBands.h"
#include "doubles/ManualCaptureEngine.h"
#include "doubles/NoAudioDevices.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

using namespace hushnow;

constexpr double sampleRate = 48000;
constexpr int frames = 512;
constexpr double lessonSeconds = 600;

// Resident memory in KiB.
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the room sounds like `t` seconds into a lesson: one sample.
struct Room {
    std::uint64_t noise = 0x9E3779B97F4A7C15ULL;
    float white() {
        noise = noise * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<float>(static_cast<double>((noise >> 33) & 0xFFFF) / 32767.5 - 1);
    }
    float at(double t, double lessonStart) {
        const double s = t - lessonStart;
        const double voice =
            std::sin(2 * std::numbers::pi * 180 * t) * 0.5 + std::sin(2 * std::numbers::pi * 900 * t) * 0.3;
        const double syllables = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 4 * t);
        if (s < 120) return static_cast<float>(0.05 * voice * syllables + 0.002 * white());  // the teacher talks
        if (s < 180) return static_cast<float>(0.35 * white() + 0.2 * voice);                // group work gets loud
        if (s < 300) return static_cast<float>(0.001 * white());                             // silence
        if (s < 320) return std::sin(2 * std::numbers::pi * 440 * t) > 0 ? 1.0f : -1.0f;     // clipping
        if (s < 480) return static_cast<float>(0.04 * voice * syllables + 0.002 * white());  // talk again
        return static_cast<float>(0.002 * white());                                          // quiet work
    }
};

}  // namespace

int main(int argc, char** argv) {
    const double hours = argc > 1 ? std::atof(argv[1]) : 8;
    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    const test::ScopedXdgHome folders(home.path(), test::ScopedXdgHome::Folders::stateOnly);
    Settings settings(home.filePath(QStringLiteral("settings.json")));
    settings.setThresholdDb(-20);
    settings.setHoldOnMs(1500);
    settings.setHoldOffMs(3000);
    settings.setProcessAudio(true);
    settings.setDetectionFilterMode(DetectionFilterMode::trained);

    auto engine = std::make_unique<ManualCaptureEngine>(AudioFormat{sampleRate, 1});
    ManualCaptureEngine& input = *engine;
    FakeMicrophonePermission permission(MicrophoneAuthorization::authorized);
    NoAudioDevices devices;
    ManualClock clock(0);
    AudioMonitor monitor(settings, std::move(engine), permission, devices, clock,
                         home.filePath(QStringLiteral("profiles")));
    for (int p = 0; p < 2; ++p) {
        TrainedProfile profile;
        profile.id = Uuid::random();
        profile.name = p ? "Chatter" : "Chairs";
        profile.weights.assign(DetectionBands::count, p ? 1.0f : 0.5f);
        monitor.profiles().add(profile);
    }
    AudioOutput output(std::make_unique<SilentPlaybackEngine>(), devices);
    monitor.setOutput(&output);
    monitor.start();
    if (!monitor.status().isRunning()) {
        std::fprintf(stderr, "the monitor did not start\n");
        return 1;
    }

    std::vector<float> samples(frames), played(frames);
    float* channels[] = {samples.data()};
    Room room;
    std::vector<double> firstLesson, thisLesson;  // trigger changes, seconds into the lesson
    bool lastTriggered = false;
    long lessons = 0, exactLessons = 0, nanBursts = 0;
    long firstMinuteKiB = 0, highestKiB = 0;
    const long totalBuffers = static_cast<long>(hours * 3600 * sampleRate / frames);
    // Ticks are counted in samples (1,600 at 48 kHz), so every lesson sees
    // the same ticks against the same buffers however long the run.
    constexpr long samplesPerTick = static_cast<long>(sampleRate) / 30;
    long nextTick = 1;
    double lessonStart = 0;

    const auto printHour = [&](long hour, long rss) {
        std::printf("%4ld  %7ld  %7zu  %8zu  %11d  %16ld\n", hour, rss, monitor.history().snapshot().size(),
                    monitor.profiles().profiles().size(), output.ring().availableFrames(),
                    monitor.detectionPath().rejectedBuffers());
    };
    std::printf("hour  rss_kib  history  profiles  ring_frames  rejected_buffers\n");
    for (long b = 0; b < totalBuffers; ++b) {
        const double t0 = static_cast<double>(b) * frames / sampleRate;
        if (t0 - lessonStart >= lessonSeconds) {
            ++lessons;
            // The first lesson starts from a silent detector, every later one
            // from the end of the one before: the second is the reference.
            if (lessons == 2)
                firstLesson = thisLesson;
            else if (lessons > 2 && thisLesson == firstLesson)
                ++exactLessons;
            thisLesson.clear();
            lessonStart += lessonSeconds;
            room.noise = Room{}.noise;  // every lesson sounds the same
        }
        for (int i = 0; i < frames; ++i) samples[i] = room.at(t0 + i / sampleRate, lessonStart);
        // A broken driver's burst once an hour, in the quiet stretch.
        const bool burst = std::fmod(t0, 3600) >= 540 && std::fmod(t0, 3600) < 540 + 0.05;
        if (burst) {
            samples[7] = std::nanf("");
            ++nanBursts;
        }
        input.deliver(AudioBufferView{channels, 1, frames, sampleRate});
        output.ring().read(played.data(), frames);
        clock.set(t0 + frames / sampleRate);
        while (nextTick * samplesPerTick <= (b + 1) * frames) {
            monitor.pump();
            if (monitor.isTriggered() != lastTriggered) {
                lastTriggered = monitor.isTriggered();
                thisLesson.push_back(static_cast<double>(nextTick) - std::round(lessonStart * 30));
            }
            ++nextTick;
        }
        const long minute = static_cast<long>(t0 / 60);
        if (b > 0 && static_cast<long>((b - 1) * frames / sampleRate / 60) != minute) {
            const long rss = residentKiB();
            if (minute == 1) firstMinuteKiB = rss;
            if (minute >= 1) highestKiB = std::max(highestKiB, rss);
            if (minute % 60 == 0) printHour(minute / 60, rss);
        }
    }
    // The run's last hour and lesson end with the loop.
    const long endMinute = static_cast<long>(totalBuffers * frames / sampleRate / 60);
    if (endMinute % 60 == 0 && endMinute > 0) printHour(endMinute / 60, residentKiB());
    highestKiB = std::max(highestKiB, residentKiB());
    if (totalBuffers * frames / sampleRate - lessonStart >= lessonSeconds) {
        ++lessons;
        if (lessons > 2 && thisLesson == firstLesson) ++exactLessons;
    }
    monitor.stop();
    std::printf("lessons: %ld, after the second %ld, triggering exactly as the second: %ld (changes per lesson: %zu)\n",
                lessons, lessons - 2, exactLessons, firstLesson.size());
    std::printf("NaN bursts: %ld; resident memory after the first minute %ld KiB, highest %ld KiB, growth %ld KiB\n",
                nanBursts, firstMinuteKiB, highestKiB, highestKiB - firstMinuteKiB);
    return 0;
}
