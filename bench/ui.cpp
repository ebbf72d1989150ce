// Milliseconds to paint each graph into an image, at the size the control
// panel draws it and at the size the scope view does. The control panel
// repaints its graphs 20 times a second while it is open.
#include "bench/EventCount.h"
#include "doubles/HandFedMonitor.h"
#include "app/audio/AudioMonitor.h"
#include "app/overlay/Chime.h"
#include "app/overlay/OverlayController.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/SimulatedCaptureEngine.h"
#include "app/settings/Settings.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/graphs/BandMetersRow.h"
#include "app/ui/panel/ControlPanelView.h"
#include "app/ui/panel/DetectionCircuitBlock.h"
#include "app/ui/panel/ListeningHeader.h"
#include "app/ui/panel/LevelReadoutBlock.h"
#include "app/ui/panel/MiniScope.h"
#include "app/ui/controls/RollingText.h"
#include "app/ui/controls/TickAlignedAnimationDriver.h"
#include "app/ui/graphs/GainReductionMeter.h"
#include "app/ui/graphs/LevelScopeGraph.h"
#include "app/ui/graphs/MeterView.h"
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/graphs/TransferCurveView.h"
#include "app/ui/graphs/WaveformGraph.h"
#include "dsp/CompressorCurve.h"
#include "dsp/DetectionFilter.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QThreadPool>

#include <time.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace hushnow;

// A full history of a room that rises over the threshold and triggers.
std::vector<LevelHistorySample> history() {
    std::vector<LevelHistorySample> h;
    for (int t = 0; t < LevelHistory::monitorCapacity; ++t) {
        const double phase = 2 * std::numbers::pi * t / LevelHistory::monitorCapacity;
        const double d = -44 + 20 * std::sin(phase * 1.3 - 1.2) + 5 * std::sin(phase * 11) + 2 * std::sin(t * 1.7);
        const double gr = CompressorCurve::gainReductionDb(d, -28, 4, 6);
        h.push_back({static_cast<float>(d), static_cast<float>(d + 4), static_cast<float>(d + 8), -28.0f, d > -28,
                     static_cast<float>(d + 4 - gr)});
    }
    return h;
}

SpectrumFrame spectrum() {
    std::vector<float> bins(1024);
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const double f = std::max(k * 48000.0 / 2048, 10.0);
        bins[k] = static_cast<float>(-58 - 9 * std::log2(f / 100) + 20 * std::sin(k * 0.9));
    }
    return SpectrumFrame(std::move(bins), 48000);
}

struct Fixture {
    QTemporaryDir folder;
    Settings settings{folder.filePath("settings.json")};
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void LevelScope(benchmark::State& state) {
    const bool compact = state.range(0) == 1;
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    fixture().settings.setDetectionFilterMode(DetectionFilterMode::voice);
    LevelScopeGraph graph(fixture().settings);
    graph.setCompact(compact);
    graph.setHistory(history(), LevelHistory::monitorCapacity);
    QImage image = canvas(w, h);
    for (auto _ : state) {
        QPainter p(&image);
        graph.paint(p, QSizeF(w, h));
    }
}
BENCHMARK(LevelScope)->Args({1, 348, 74})->Args({0, 1000, 300})->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void Waveform(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    WaveformGraph graph;
    graph.setShowsOutput(true);
    graph.setHistory(history(), LevelHistory::monitorCapacity);
    QImage image = canvas(w, h);
    for (auto _ : state) {
        QPainter p(&image);
        graph.paint(p, QSizeF(w, h));
    }
}
BENCHMARK(Waveform)->Args({1000, 300})->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void Spectrum(benchmark::State& state) {
    const bool compact = state.range(0) == 1;
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    const auto mode = static_cast<DetectionFilterMode>(state.range(3));
    fixture().settings.setDetectionFilterMode(mode);
    SpectrumGraph graph(fixture().settings);
    graph.setCompact(compact);
    graph.setFrame(spectrum());
    graph.setCombinedWeights(std::vector<float>(32, 0.5f));
    graph.setFilterResponse([](double hz) { return DetectionFilter::responseDb(hz, 300, 3500, 1, 48000); });
    QImage image = canvas(w, h);
    for (auto _ : state) {
        QPainter p(&image);
        graph.paint(p, QSizeF(w, h));
    }
    state.SetLabel(std::string(rawValue(mode)));
}
BENCHMARK(Spectrum)
    ->Args({1, 348, 56, static_cast<int>(DetectionFilterMode::voice)})
    ->Args({1, 348, 56, static_cast<int>(DetectionFilterMode::trained)})
    ->Args({0, 600, 250, static_cast<int>(DetectionFilterMode::voice)})
    ->Args({0, 600, 250, static_cast<int>(DetectionFilterMode::trained)})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BandMeters(benchmark::State& state) {
    BandMetersRow row;
    row.setCompact(true);
    row.setFrame(spectrum());
    QImage image = canvas(600, 30);
    for (auto _ : state) {
        QPainter p(&image);
        row.paint(p, QSizeF(600, 30));
    }
}
BENCHMARK(BandMeters)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void TransferCurve(benchmark::State& state) {
    const bool detailed = state.range(0) == 1;
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    TransferCurveView view;
    view.resize(w, h);
    view.setInputs({-28, 4, 6, -12, 10.5, detailed});
    QImage image = canvas(w, h);
    for (auto _ : state) view.render(&image);
}
BENCHMARK(TransferCurve)
    ->Args({0, 220, 150})
    ->Args({1, 480, 420})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// One refresh of the control panel's graphs: mini level scope, mini spectrum,
// level meter and gain-reduction meter.
void ControlPanelGraphs(benchmark::State& state) {
    fixture().settings.setDetectionFilterMode(DetectionFilterMode::voice);
    LevelScopeGraph scope(fixture().settings);
    scope.setCompact(true);
    scope.setHistory(history(), LevelHistory::monitorCapacity);
    SpectrumGraph spectrumGraph(fixture().settings);
    spectrumGraph.setCompact(true);
    spectrumGraph.setFrame(spectrum());
    spectrumGraph.setFilterResponse([](double hz) { return DetectionFilter::responseDb(hz, 300, 3500, 1, 48000); });
    MeterView meter;
    meter.resize(348, 12);
    meter.setLevels(-22, -15, -28, -60);
    GainReductionMeter reduction;
    reduction.resize(200, 8);
    reduction.setReduction(6, 24);
    QImage scopeImage = canvas(348, 74), spectrumImage = canvas(348, 56), meterImage = canvas(348, 12),
           reductionImage = canvas(200, 8);
    for (auto _ : state) {
        {
            QPainter p(&scopeImage);
            scope.paint(p, QSizeF(348, 74));
        }
        {
            QPainter p(&spectrumImage);
            spectrumGraph.paint(p, QSizeF(348, 56));
        }
        meter.render(&meterImage);
        reduction.render(&reductionImage);
    }
}
BENCHMARK(ControlPanelGraphs)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A monitor that has heard 15 seconds of a talking room (fed by hand, never
// started), with the display spectrum claimed as the open popover does.
// hear() feeds it the next 1/30 s of that room and publishes, as one tick of
// the running monitor does, so every tick brings a new snapshot.
struct HeardRoom : test::HandFedMonitor {
    AppNavigation navigation;
    std::vector<LevelHistorySample> levels = history();
    std::size_t next = 0;

    HeardRoom() {
        settings.setDetectionFilterMode(DetectionFilterMode::voice);
        monitor.addSpectrumClient();
        for (std::size_t i = 0; i < levels.size(); ++i) hear();
    }

    void hear() {
        const double db = levels[next].rawDb;
        next = (next + 1) % levels.size();
        hearAt(db);
    }
};

class SilentChime final : public Chime {
public:
    bool play() override { return false; }
};

using bench::EventCount;

// Lays the panel out as on screen (without a screen).
void laidOut(ControlPanelView& panel) {
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    panel.resize(panel.sizeHint());
    QCoreApplication::processEvents();
}

// One 50 ms tick of the open control panel with a new snapshot each time:
// the monitor publishes, the header, the mini scope (history and spectrum
// analysis) and the readout take it, the event loop handles what that posted
// (layout requests climbing to the panel, animation starts), and the live
// widgets repaint (mini level scope, mini spectrum, the large level, level
// and gain-reduction meters). "layouts" counts layout passes per tick.
void ControlPanelTick(benchmark::State& state) {
    HeardRoom room;
    ControlPanelView panel(room.settings, room.monitor, room.navigation, {});
    laidOut(panel);
    MiniScope& scope = *panel.miniScope();
    LevelReadoutBlock& readout = *panel.levelReadout();
    const std::vector<QWidget*> live{scope.levelGraph(), scope.spectrumGraph(), readout.levelText(), readout.meter(),
                                     readout.reductionMeter()};
    std::vector<QImage> images;
    for (QWidget* w : live) images.push_back(canvas(w->width(), w->height()));
    state.SetLabel(QStringLiteral("scope %1x%2, spectrum %3x%4")
                       .arg(scope.levelGraph()->width())
                       .arg(scope.levelGraph()->height())
                       .arg(scope.spectrumGraph()->width())
                       .arg(scope.spectrumGraph()->height())
                       .toStdString());
    EventCount count;
    for (auto _ : state) {
        room.hear();
        panel.header()->refresh();
        panel.circuitBlock()->refreshReadout();
        scope.refresh();
        readout.refresh();
        QCoreApplication::processEvents();
        for (std::size_t i = 0; i < live.size(); ++i) live[i]->render(&images[i]);
    }
    state.counters["layouts"] =
        benchmark::Counter(static_cast<double>(count.layouts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ControlPanelTick)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The application's animation clock, counting the frames it draws (only
// while something moves).
struct CountedAnimationClock final : TickAlignedAnimationDriver {
    long frames = 0;
    CountedAnimationClock() : TickAlignedAnimationDriver(AudioMonitor::publishingIntervalMs) {}
    void advance() override {
        ++frames;
        TickAlignedAnimationDriver::advance();
    }
};

// CPU time of the main thread over one wall-clock second, with the monitor
// publishing 30 times a second (fed by hand on a timer) and `run` deciding
// what is on screen; reports it as "cpu%" of one core, with the wake-ups
// (timer events), layout passes, paint events, painted kilopixels and
// animation frames a second.
template <typename Run>
void oneSecondAtATime(benchmark::State& state, HeardRoom& room, Run&& run) {
    // The application's animation clock, following the publishing as there.
    CountedAnimationClock animationClock;
    QObject::connect(&room.monitor, &AudioMonitor::published, &animationClock,
                     &TickAlignedAnimationDriver::publisherTicked);
    animationClock.install();
    QTimer publishing;
    publishing.setTimerType(Qt::PreciseTimer);
    publishing.setInterval(1000 / 30);
    QObject::connect(&publishing, &QTimer::timeout, [&room] { room.hear(); });
    publishing.start();
    run();
    QTest::qWait(500);  // past the first paint and any fade
    EventCount count;
    animationClock.frames = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        timespec start{}, end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        QTest::qWait(1000);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        cpuSeconds += static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
    }
    const auto perSecond = [](double n) { return benchmark::Counter(n, benchmark::Counter::kAvgIterations); };
    state.counters["cpu%"] = perSecond(100 * cpuSeconds);
    state.counters["wakeups/s"] = perSecond(static_cast<double>(count.timers));
    state.counters["layouts/s"] = perSecond(static_cast<double>(count.layouts));
    state.counters["paints/s"] = perSecond(static_cast<double>(count.paints));
    state.counters["kpx/s"] = perSecond(count.paintedPixels / 1000);
    state.counters["frames/s"] = perSecond(static_cast<double>(animationClock.frames));
}

// The popover open for a second: the panel on screen (the offscreen
// platform's backing store), live, with its clocks, animations and layout.
void ControlPanelOpenSecond(benchmark::State& state) {
    HeardRoom room;
    ControlPanelView panel(room.settings, room.monitor, room.navigation, {});
    oneSecondAtATime(state, room, [&] {
        room.navigation.setIsPopoverShown(true);
        panel.show();
        panel.resize(panel.sizeHint());
    });
    panel.hide();
    room.navigation.setIsPopoverShown(false);
}
BENCHMARK(ControlPanelOpenSecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The sign up for a second on the offscreen platform's one display, reading
// the same talking room (its tint, readout and level block all move).
void SignUpSecond(benchmark::State& state) {
    HeardRoom room;
    room.settings.setShowLevelOnOverlay(true);
    const OverlaySource source{[&room] { return room.monitor.snapshot(); }, [] { return true; }};
    OverlayController controller(room.settings, source, std::make_unique<SilentChime>());
    oneSecondAtATime(state, room, [&] { controller.show(); });
    state.SetLabel(QStringLiteral("%1x%2")
                       .arg(QGuiApplication::primaryScreen()->size().width())
                       .arg(QGuiApplication::primaryScreen()->size().height())
                       .toStdString());
    controller.hide(false);
}
BENCHMARK(SignUpSecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The whole panel painted from scratch, as when the popover opens.
void ControlPanelWhole(benchmark::State& state) {
    HeardRoom room;
    ControlPanelView panel(room.settings, room.monitor, room.navigation, {});
    laidOut(panel);
    panel.miniScope()->refresh();
    panel.levelReadout()->refresh();
    QImage image = canvas(panel.width(), panel.height());
    state.SetLabel(QStringLiteral("%1x%2").arg(panel.width()).arg(panel.height()).toStdString());
    for (auto _ : state) panel.render(&image);
}
BENCHMARK(ControlPanelWhole)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Every benchmark counts the CPU time of the whole process: the graphs paint
// on the thread pool's worker, which the main thread's time would not show.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the application sets it (one worker for the raster engine's split fills).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
