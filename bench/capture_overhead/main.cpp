// Captures from the sound server with a tap that does nothing but count, for
// a number of seconds, so that /usr/bin/time can show what capturing itself
// costs next to `parec --raw` on the same source:
//
//   bench_capture_overhead [SECONDS] [SOURCE]
//
// SECONDS defaults to 60; SOURCE (a source name) to the server's default.
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulseDeviceService.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    using namespace hushnow;
    QCoreApplication application(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const std::string source = argc > 2 ? argv[2] : "";

    PulseCaptureEngine engine;
    if (!source.empty()) {
        PulseDeviceService devices;
        std::uint32_t id = 0;
        for (const AudioDeviceRecord& record : devices.devices())
            if (record.uid == source && record.inputChannels > 0) id = record.id;
        if (id == 0 || engine.setInputDevice(id) != 0) {
            std::fprintf(stderr, "no input named %s\n", source.c_str());
            return 1;
        }
    }
    const AudioFormat format = engine.inputFormat();
    std::atomic<long long> frames{0};
    engine.installTap(512, [&frames](const AudioBufferView& buffer) {
        frames.fetch_add(buffer.frameCount, std::memory_order_relaxed);
    });
    if (auto error = engine.start()) {
        std::fprintf(stderr, "cannot capture: %s\n", error->c_str());
        return 1;
    }
    std::string failure;
    QObject owner;
    engine.setFailureHandler(&owner, [&](const std::string& reason) {
        failure = reason;
        QCoreApplication::exit(1);
    });
    QTimer::singleShot(static_cast<int>(seconds * 1000), &application, &QCoreApplication::quit);
    const int status = QCoreApplication::exec();
    engine.stop();
    std::printf("captured %lld frames of %d channels at %.0f Hz in %.1f s (%.0f expected)\n", frames.load(),
                format.channelCount, format.sampleRate, seconds, seconds * format.sampleRate);
    if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
    return status;
}
