// The Home tab: what one refresh of the scope view costs at the size of the
// main window (every graph it redraws on its 50 ms clock, then the status
// bar on its own), and what the step-response preview costs when one of its
// inputs changes.
#include "bench/EventCount.h"
#include "doubles/HandFedMonitor.h"
#include "app/audio/AudioMonitor.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/SimulatedCaptureEngine.h"
#include "app/settings/Settings.h"
#include "app/ui/home/ScopeStatusBar.h"
#include "app/ui/home/ScopeView.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/sheets/BallisticsPreview.h"
#include "dsp/BallisticsSimulation.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace hushnow;

// A monitor fed by hand with a talking room whose loudness swells over and
// under the threshold; hear() feeds it the next 1/30 s and publishes, as one
// tick of the running monitor does, so every call brings a new snapshot, a
// new history sample and new spectrum input.
struct TalkingRoom : test::HandFedMonitor {
    AppNavigation navigation;
    long tick = 0;
    bool steady = false;  // a room murmuring well under the threshold instead

    explicit TalkingRoom(bool steadyRoom = false) : steady(steadyRoom) {
        settings.setDetectionFilterMode(DetectionFilterMode::voice);
        settings.setThresholdDb(-28);
        navigation.setSelectedTab(MainTab::home);
        // A full history, as after 15 s of listening.
        for (int i = 0; i < LevelHistory::monitorCapacity; ++i) hear();
    }

    double levelDb() const {
        if (steady) return -62 + 1.5 * std::sin(static_cast<double>(tick) * 0.6);
        const double phase = 2 * std::numbers::pi * static_cast<double>(tick) / LevelHistory::monitorCapacity;
        return -40 + 16 * std::sin(phase * 1.3 - 1.2) + 5 * std::sin(phase * 11) + 2 * std::sin(tick * 1.7);
    }

    void hear() {
        const double db = levelDb();
        ++tick;
        hearAt(db);
    }
};

using bench::EventCount;

// The scope view shown at 1040 x 860 on the offscreen platform (a real
// backing store, so updates turn into paint events as on screen). Unless
// `live`, another tab is selected once it is shown, so its own clocks idle
// and the benchmark drives the ticks.
struct ShownScope {
    ShownScope(TalkingRoom& room, bool live) : view(room.settings, room.monitor, room.navigation, {}) {
        view.resize(1040, 860);
        view.show();
        QCoreApplication::processEvents();
        view.refreshGraphs();
        view.statusBar()->refresh();
        QCoreApplication::processEvents();
        if (!live) room.navigation.setSelectedTab(MainTab::train);
    }
    ~ShownScope() { view.hide(); }

    ScopeView view;
};

void reportCounts(benchmark::State& state, const EventCount& count) {
    const auto perTick = [](double n) { return benchmark::Counter(n, benchmark::Counter::kAvgIterations); };
    state.counters["layouts"] = perTick(static_cast<double>(count.layouts));
    state.counters["paints"] = perTick(static_cast<double>(count.paints));
    state.counters["kpx"] = perTick(count.paintedPixels / 1000);
}

// One 50 ms graph tick with a new snapshot each time: the monitor publishes,
// the level strip (or waveform), the transfer curve's dot, the spectrum with
// its band meters (analysis included) and the room marker over the envelope
// preview take it, and the event loop lays out and paints what changed.
// "paints" and "kpx" say how much was really repainted per tick. The level
// strip in a talking room swinging over the threshold, in a steady room
// under it, and the waveform.
void ScopeGraphTick(benchmark::State& state) {
    TalkingRoom room(state.range(0) == 2);
    room.settings.setShowWaveform(state.range(0) == 1);
    ShownScope scope(room, false);
    EventCount count;
    for (auto _ : state) {
        room.hear();
        scope.view.refreshGraphs();
        QCoreApplication::processEvents();
    }
    reportCounts(state, count);
    state.SetLabel(state.range(0) == 1 ? "waveform" : state.range(0) == 2 ? "level, steady room" : "level");
}
BENCHMARK(ScopeGraphTick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A graph tick with nothing new, as while not listening (the view then
// refreshes on its own clock).
void ScopeGraphTickNothingNew(benchmark::State& state) {
    TalkingRoom room;
    ShownScope scope(room, false);
    EventCount count;
    for (auto _ : state) {
        scope.view.refreshGraphs();
        QCoreApplication::processEvents();
    }
    reportCounts(state, count);
}
BENCHMARK(ScopeGraphTickNothingNew)->Unit(benchmark::kMillisecond);

// One status-bar tick (1/15 s) with a new snapshot: room level, status line,
// the three readouts, the level and gain-reduction meters.
void ScopeStatusTick(benchmark::State& state) {
    TalkingRoom room;
    ShownScope scope(room, false);
    EventCount count;
    for (auto _ : state) {
        room.hear();
        scope.view.statusBar()->refresh();
        QCoreApplication::processEvents();
    }
    reportCounts(state, count);
}
BENCHMARK(ScopeStatusTick)->Unit(benchmark::kMillisecond);

// One publishing tick of the monitor with the Home tab live: the view
// refreshes itself as it does on screen (graphs on two ticks out of three,
// the status bar on every other), so 30 of these make one second.
void ScopePublishingTick(benchmark::State& state) {
    TalkingRoom room;
    ShownScope scope(room, true);
    EventCount count;
    for (auto _ : state) {
        room.hear();
        QCoreApplication::processEvents();
    }
    reportCounts(state, count);
}
BENCHMARK(ScopePublishingTick)->Unit(benchmark::kMillisecond);

// The whole view painted from scratch at 1040 x 860, as when the tab opens.
void ScopeWholePaint(benchmark::State& state) {
    TalkingRoom room;
    ShownScope scope(room, false);
    QImage image(scope.view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) scope.view.render(&image);
}
BENCHMARK(ScopeWholePaint)->Unit(benchmark::kMillisecond);

// Settings whose simulated length is 4 s (the shortest) and 16 s (the
// longest: release 3000 ms, hide after 10000 ms).
BallisticsSimulation::Inputs ballistics(bool longest) {
    BallisticsSimulation::Inputs in;
    in.mode = DetectorMode::rms;
    in.attackMs = 50;
    in.releaseMs = longest ? 3000 : 500;
    in.holdOffMs = longest ? 10000 : 0;
    return in;
}

// The simulation alone, alternating the attack so no run can be skipped.
void BallisticsRun(benchmark::State& state) {
    BallisticsSimulation::Inputs in = ballistics(state.range(0) == 1);
    for (auto _ : state) {
        in.attackMs = in.attackMs == 50 ? 51 : 50;
        benchmark::DoNotOptimize(BallisticsSimulation::run(in));
    }
    state.SetLabel(QStringLiteral("%1 s").arg(BallisticsSimulation::lengthSeconds(in)).toStdString());
}
BENCHMARK(BallisticsRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the preview does when one input changes, as when a slider moves:
// the simulation, the verdict, and the repaint at the envelope column's size.
void BallisticsPreviewChange(benchmark::State& state) {
    BallisticsPreview preview;
    preview.resize(330, 190);
    BallisticsSimulation::Inputs in = ballistics(state.range(0) == 1);
    QImage image(preview.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        in.attackMs = in.attackMs == 50 ? 51 : 50;
        preview.setInputs(in, QStringLiteral("The sign"));
        benchmark::DoNotOptimize(preview.summary());
        preview.render(&image);
    }
    state.counters["runs"] =
        benchmark::Counter(static_cast<double>(preview.runs()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BallisticsPreviewChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
