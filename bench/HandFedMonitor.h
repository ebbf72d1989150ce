#pragma once

// What the interface benchmarks share: a monitor fed by hand with a voice-like
// room, and a count of the layout, paint and timer events the event loop
// delivers.
#include "app/audio/AudioMonitor.h"
#include "app/platform/Clock.h"
#include "app/platform/FakeMicrophonePermission.h"
#include "app/platform/SimulatedCaptureEngine.h"
#include "app/settings/Settings.h"
#include "app/ui/navigation/AppNavigation.h"
#include "tools/hushnow-analyze/NoAudioDevices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace hushnow::bench {

// A monitor that is never started: hearAt() feeds it the next 1/30 s of a
// voice at a level and publishes, as one tick of the running monitor does,
// so every call brings a new snapshot, history sample and spectrum input.
struct HandFedMonitor {
    QTemporaryDir folder;
    Settings settings{folder.filePath("settings.json")};
    FakeMicrophonePermission permission;
    NoAudioDevices devices;
    ManualClock clock;
    AudioMonitor monitor{settings,   std::make_unique<SimulatedCaptureEngine>(SimulatedInput::signal({})),
                         permission, devices,
                         clock,      folder.filePath("profiles")};
    AppNavigation navigation;
    std::vector<float> buffer = std::vector<float>(1600);
    long sampleIndex = 0;

    void hearAt(double levelDb) {
        const double amplitude = std::pow(10.0, levelDb / 20);
        for (float& x : buffer) {
            const double t = static_cast<double>(sampleIndex++) / 48000;
            x = static_cast<float>(amplitude * (std::sin(2 * std::numbers::pi * 180 * t) +
                                                0.5 * std::sin(2 * std::numbers::pi * 540 * t) +
                                                0.3 * std::sin(2 * std::numbers::pi * 1260 * t)));
        }
        float* channels[] = {buffer.data()};
        monitor.flushDetectorSetup();
        monitor.process(AudioBufferView{channels, 1, static_cast<int>(buffer.size()), 48000});
        clock.advance(1.0 / 30);
        monitor.pump();
    }
};

// Layout passes (a layout request handled by any widget), paint events with
// the pixels they cover, and timer events, as the event loop delivers them.
class EventCount final : public QObject {
public:
    EventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }

    long layouts = 0;
    long paints = 0;
    double paintedPixels = 0;
    long timers = 0;

    void reset() {
        layouts = paints = timers = 0;
        paintedPixels = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::LayoutRequest:
                ++layouts;
                break;
            case QEvent::Paint:
                ++paints;
                for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                    paintedPixels += static_cast<double>(r.width()) * r.height();
                break;
            case QEvent::Timer:
                ++timers;
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace hushnow::bench
