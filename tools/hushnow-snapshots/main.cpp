// Renders each interface view with representative state and saves PNGs, once
// in a light and once in a dark palette:  hushnow-snapshots [output folder]

#include "app/audio/LevelReadout.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "app/ui/graphs/BandMetersRow.h"
#include "app/ui/controls/CheckBoxRow.h"
#include "app/schedule/ListeningPause.h"
#include "app/ui/panel/ControlPanelView.h"
#include "app/ui/controls/RollingText.h"
#include "app/ui/controls/Divider.h"
#include "app/ui/controls/EditableValue.h"
#include "app/ui/controls/FlowRow.h"
#include "app/ui/graphs/GainReductionMeter.h"
#include "app/ui/controls/InfoHint.h"
#include "app/ui/controls/InfoStrip.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/graphs/LevelScopeGraph.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/graphs/MeterView.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/controls/SymbolLabel.h"
#include "app/ui/style/Symbols.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/style/Theme.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/sheets/TransferCurveSheet.h"
#include "app/ui/graphs/TransferCurveView.h"
#include "app/ui/controls/ValueFormats.h"
#include "app/ui/graphs/WaveformGraph.h"
#include "dsp/CompressorCurve.h"
#include "dsp/DetectionFilter.h"
#include "tools/hushnow-snapshots/HistoryScenes.h"
#include "tools/hushnow-snapshots/HomeScenes.h"
#include "tools/hushnow-snapshots/PanelScene.h"
#include "tools/hushnow-snapshots/SampleData.h"
#include "tools/hushnow-snapshots/SettingsScenes.h"
#include "tools/hushnow-snapshots/Shots.h"
#include "tools/hushnow-snapshots/TrainScenes.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using namespace hushnow;
using namespace hushnow::snapshots;

namespace {

// Builds a bare vertical stack with zero margins so contents meet the picture's edge; adding each
// child to the layout makes it a child of the returned widget, which has no parent until the
// caller gives it one.
QWidget* column(std::initializer_list<QWidget*> children, int spacing = 8) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* c : children) l->addWidget(c);
    return w;
}

// Horizontal twin of column, with the same margins and ownership.
QWidget* row(std::initializer_list<QWidget*> children, int spacing = 8) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* c : children) l->addWidget(c);
    return w;
}

template <typename W>
W* sized(W* w, int width, int height) {
    w->setFixedSize(width, height);
    return w;
}

QWidget* caption(const QString& text) { return new TextLabel(text, TextStyle::caption2, ThemeColor::secondary); }

// Stacks five level meters, a status-bar meter and four gain-reduction meters, each under a
// caption printed from the numbers it is given, and saves them as one picture.
void meters() {
    struct Level {
        double level, peak;
    };
    auto* panel = new QWidget;
    auto* grid = new QVBoxLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // The pairs run from under the -60 floor, through the span between floor and -28 threshold,
    // over the threshold and up to 3, above 0 dBFS.
    for (Level l : {Level{-80, -70}, Level{-45, -38}, Level{-30, -22}, Level{-12, -6}, Level{3, 3}}) {
        auto* m = new MeterView;
        m->setFixedSize(348, 12);
        m->setLevels(l.level, l.peak, -28, -60);
        grid->addWidget(caption(QString::asprintf("level %.0f, peak %.0f, threshold -28, floor -60", l.level, l.peak)));
        grid->addWidget(m);
    }
    auto* status = new MeterView;
    status->setFixedSize(160, 14);
    status->setLevels(-35, -20, -28, -100);
    grid->addWidget(caption("status bar: level -35, peak -20, threshold -28, floor -100"));
    grid->addWidget(status);
    // 30 dB lies beyond the 24 dB scale, so the last bar shows a reduction past full range.
    for (double gr : {0.0, 6.0, 12.0, 30.0}) {
        auto* g = new GainReductionMeter;
        g->setFixedSize(348, 8);
        g->setReduction(gr, 24);
        grid->addWidget(caption(QString::asprintf("gain reduction %.0f of 24 dB", gr)));
        grid->addWidget(g);
    }
    shoot("meters", panel);
}

TransferCurveView* curve(TransferCurveView::Inputs in, int w, int h) {
    auto* v = new TransferCurveView;
    v->setInputs(in);
    v->setFixedSize(w, h);
    return v;
}

void transferCurves() {
    // The reduction at a 0 dBFS input with the same first three values as the curves below; it
    // becomes the make-up field of the "auto make-up" curve.
    const double makeup = CompressorCurve::gainReductionDb(0, -28, 4, 6);
    // Each brace list fills TransferCurveView::Inputs in order; the fourth value moves from -40 to
    // -12 between the first two curves, and only the 420-pixel curves set the last flag.
    shoot("transfer-curve",
          row({column({caption("quiet room, ratio 4"), curve({-28, 4, 6, -40, 0, false}, 220, 150)}),
               column({caption("over the threshold"), curve({-28, 4, 6, -12, 0, false}, 220, 150)}),
               column({caption("auto make-up"), curve({-28, 4, 6, -12, makeup, false}, 220, 150)}),
               column({caption("ratio 1, threshold -80"), curve({-80, 1, 12, -50, 0, false}, 220, 150)})},
              16));
    shoot("transfer-curve-detailed",
          row({curve({-28, 4, 6, -12, 0, true}, 420, 420),
               curve({-40, 6, 12, -20, CompressorCurve::gainReductionDb(0, -40, 6, 12), true}, 420, 420)},
              16));
}

void sheet(Settings& settings) {
    // The sheet's level function always returns -14.0, so the picture needs no running monitor;
    // shootWindow takes the sheet's ownership.
    shootWindow("transfer-curve-sheet", std::make_unique<TransferCurveSheet>(settings, [] { return -14.0; }));
}

void levelScopes(Settings& settings) {
    // One history of monitorCapacity samples serves every graph below; the newest-120 slice needs
    // it to hold at least 120.
    const auto history = snapshots::talkingRoom(LevelHistory::monitorCapacity, settings.thresholdDb(), 4, 6);
    const int capacity = LevelHistory::monitorCapacity;
    // Samples are taken by value, so the same history can be passed again after each call.
    auto level = [&](bool compact, std::vector<LevelHistorySample> h, int w, int height) {
        auto* g = new LevelScopeGraph(settings);
        g->setCompact(compact);
        g->setHistory(std::move(h), capacity);
        g->setFixedSize(w, height);
        return g;
    };
    // Graphs read the filter mode from the shared settings, so the mode set just before each shoot
    // decides what that picture draws.
    settings.setDetectionFilterMode(DetectionFilterMode::voice);
    shoot("level-scope", column({caption("voice circuit: the grey area is what the filter removed"),
                                 level(false, history, 1000, 300)}));
    shoot("level-scope-compact",
          column({caption("full history"), level(true, history, 348, 74), caption("the newest 120 samples"),
                  level(true, std::vector(history.end() - 120, history.end()), 348, 74), caption("no samples"),
                  level(true, {}, 348, 74)}));
    settings.setDetectionFilterMode(DetectionFilterMode::off);
    shoot("level-scope-off", column({caption("full range: no raw area"), level(false, history, 600, 150),
                                     caption("no samples"), level(false, {}, 600, 150)}));

    // Built without settings, so the mode left by the level shots does not reach it.
    auto wave = [&](bool output) {
        auto* g = new WaveformGraph;
        g->setHistory(history, capacity);
        g->setShowsOutput(output);
        g->setFixedSize(1000, 300);
        return g;
    };
    shoot("waveform", column({caption("with the output shape"), wave(true), caption("input only"), wave(false)}));
}

void spectra(Settings& settings) {
    const SpectrumFrame frame = snapshots::voiceSpectrum();
    const std::vector<float> weights = snapshots::talkingWeights();
    // Cut-offs for every mode but voice, which the graph lambda always draws at 300 and 3500 Hz.
    settings.setSidechainHighpassHz(150);
    settings.setSidechainLowpassHz(6000);
    auto graph = [&](bool compact, bool withFrame, int w, int h) {
        auto* g = new SpectrumGraph(settings);
        g->setCompact(compact);
        if (withFrame) g->setFrame(frame);
        g->setCombinedWeights(weights);
        const DetectionFilterMode mode = settings.detectionFilterMode();
        // Read each time a graph is built, so graphs built in the loop follow the mode just set:
        // in custom mode the response spans 150 to 6000 Hz.
        const double hp = mode == DetectionFilterMode::voice ? 300 : settings.sidechainHighpassHz();
        const double lp = mode == DetectionFilterMode::voice ? 3500 : settings.sidechainLowpassHz();
        g->setFilterResponse([hp, lp](double hz) { return DetectionFilter::responseDb(hz, hp, lp, 1, 48000); });
        g->setFixedSize(w, h);
        return g;
    };
    auto bands = [&](bool compact, int w) {
        auto* b = new BandMetersRow;
        b->setCompact(compact);
        b->setFrame(frame);
        b->setFixedWidth(w);
        return b;
    };
    // One picture per filter mode, named after its raw value: a full graph over compact band
    // meters, beside the compact graph of the control panel.
    for (DetectionFilterMode mode : allCases<DetectionFilterMode>()) {
        settings.setDetectionFilterMode(mode);
        // rawValue's data and size are passed together, so the name is not read up to a
        // terminator.
        const QString name = QString::fromUtf8(rawValue(mode).data(), static_cast<qsizetype>(rawValue(mode).size()));
        shoot("spectrum-" + name, row({column({graph(false, true, 600, 250), bands(true, 600)}, 6),
                                       column({caption("control panel"), graph(true, true, 348, 56)}, 6)},
                                      16));
    }
    settings.setDetectionFilterMode(DetectionFilterMode::off);
    // Neither graph gets a frame, but both still get the weights and filter response.
    shoot("spectrum-empty", row({graph(false, false, 600, 250), graph(true, false, 348, 56)}, 16));
    auto* empty = new BandMetersRow;
    empty->setFixedWidth(348);
    shoot("band-meters", column({caption("full"), bands(false, 600), caption("compact"), bands(true, 348),
                                 caption("no frame"), empty}));
}

// Builds one column with every kind of small control in set states and saves it; hint comes from
// main, while the fallback strip gets a new hint parented to the symbols widget.
void controls(Settings& settings, InfoHint& hint) {
    auto* detector = new SegmentedPicker({"Peak", "RMS"});
    detector->setTitle("Detector");
    detector->setCurrentIndex(1);
    auto* circuit = new SegmentedPicker({"Full range", "Voice", "Custom", "Trained"});
    circuit->setCurrentIndex(2);
    auto* display = new SegmentedPicker({"Level", "Waveform"});
    display->setFixedWidth(170);

    auto* on = new ToggleSwitch;
    on->setChecked(true);
    auto* off = new ToggleSwitch;
    auto* link = new LinkButton("Set to current room");
    auto* enlarge = new LinkButton("enlarge");
    enlarge->setSymbolName("arrow.up.left.and.arrow.down.right");
    auto* check = new CheckBoxRow("Auto make-up", TextStyle::caption);
    check->setChecked(true);
    auto* sign = new CheckBoxRow("Show sign", TextStyle::body);
    auto* audition = new CheckBoxRow("Hear the frequency under the pointer", TextStyle::caption);
    audition->setSymbolName("headphones");

    // The readout formats through LevelReadout with the shared settings, captured by reference.
    auto* threshold = new LabelledSlider("Threshold", -100, 0, [&settings](double v) {
        return LevelReadout::level(v, settings).text(LevelReadout::Form::withUnit);
    });
    threshold->setRowLayout({.labelWidth = 80, .valueWidth = 90, .spacing = 8});
    threshold->setValue(-28);
    auto* highCut = new LabelledSlider("High cut", 500, 18000, ValueFormats::frequency, SliderScale::logarithmic);
    highCut->setRowLayout({.labelWidth = 60, .valueWidth = 62, .spacing = 8});
    highCut->setValue(3500);
    auto* attack =
        new LabelledSlider("Attack", 1, 500, ValueFormats::milliseconds, SliderScale::linear, ValueReadout::plain);
    attack->setRowLayout({.labelWidth = 78, .valueWidth = 58, .spacing = 8});
    attack->setValue(50);

    auto* hovered = new EditableValue(-28, -100, 0, [](double v) { return ValueFormats::printf("%.1f dBFS", v); });
    hovered->setFixedWidth(90);
    auto* editing = new EditableValue(3500, 500, 18000, ValueFormats::frequency);
    editing->setFixedWidth(62);

    auto* chips = new QWidget;
    auto* flow = new FlowRow(10, chips);
    for (const char* name : {"Talking", "Laughing", "Chairs scraping", "Door slam", "Whistle", "Clapping"}) {
        auto* chip = new CheckBoxRow(name, TextStyle::caption2);
        // Only "Door slam" starts with D, so it is the one unchecked chip.
        chip->setChecked(name[0] != 'D');
        flow->addWidget(chip);
    }
    chips->setFixedWidth(300);
    // FlowRow wraps its chips, so the height is the one it needs at the fixed 300-pixel width.
    chips->setFixedHeight(flow->heightForWidth(300));

    auto* symbols = new QWidget;
    auto* symbolFlow = new FlowRow(6, symbols);
    // Every table entry is drawn by name; the material half of each pair goes unused.
    for (const auto& [name, material] : Symbols::table())
        symbolFlow->addWidget(new SymbolLabel(name, TextStyle::title2, ThemeColor::primary));
    symbolFlow->addWidget(new SymbolLabel("no.such.symbol", TextStyle::title2, ThemeColor::red));
    symbols->setFixedWidth(348);
    symbols->setFixedHeight(symbolFlow->heightForWidth(348));

    auto* fallbackStrip = new InfoStrip(new InfoHint(symbols), "Point at anything to see what it does.");
    hint.set("Ratio",
             "How hard what is over the threshold gets pulled down. At 4:1, four decibels of extra input buy "
             "one decibel of extra output. You can count the slope off the transfer curve.");
    // This strip shares main's hint, which hint.set has just filled with the ratio text; the
    // fallback strip's hint has had nothing set.
    auto* hintStrip = new InfoStrip(&hint, "Point at anything to see what it does.");

    auto* panel = column(
        {detector, circuit, display, row({on, off, link, enlarge}, 14), row({check, sign}, 14), audition, new Divider,
         threshold, highCut, attack, row({caption("readout, hovered:"), hovered}),
         row({caption("readout, editing:"), editing}), caption("profile chips in 300 pixels:"), chips,
         caption("every symbol, then an unknown name (falls back to the ear):"), symbols, fallbackStrip, hintStrip},
        8);
    panel->setFixedWidth(420);

    // The hover face needs the pointer over the readout, the editing face a double click.
    QTimer::singleShot(0, [hovered, editing] {
        // (80, 8) lies inside the 90-pixel hovered readout; a zero-delay single shot runs this on
        // a later pass of the event loop, not immediately, and the editing readout is given 1.2k
        // without a real double click.
        QMouseEvent move(QEvent::MouseMove, QPointF(80, 8), QPointF(80, 8), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(hovered, &move);
        editing->beginEditing();
        editing->setText("1.2k");
    });
    shoot("controls", panel);
}

// The level readout's digits part-way through rolling from -9.5 to -10.2 dBFS
// (down) and from -41.0 to -39.8 dBFS (up), at a quarter, half and three
// quarters of the way.
void rollingDigits() {
    // The card lives on the stack and owns every row through its layout, so all go when the
    // function returns.
    QWidget card;
    card.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&card);
    layout->setContentsMargins(16, 16, 16, 16);
    std::vector<std::pair<RollingText*, QString>> rolls;
    // Two rolls times three fractions make six rows, each starting on its from text.
    for (const auto& [from, to] : {std::pair{"-9.5 dBFS", "-10.2 dBFS"}, std::pair{"-41.0 dBFS", "-39.8 dBFS"}}) {
        for (double progress : {0.25, 0.5, 0.75}) {
            auto* text = new RollingText;
            text->setFont(Theme::monospacedSystemFont(30, QFont::Medium));
            text->setText(from);
            text->setMinimumWidth(200);
            layout->addWidget(row({caption(QString::asprintf("%.0f %%", progress * 100)), text}, 12));
            rolls.emplace_back(text, QString::fromLatin1(to));
            // Kept on the widget so the second loop can pin each roll at its own fraction.
            text->setProperty("shotProgress", progress);
        }
    }
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.show();
    // Settling first lays out and paints the starting texts before any roll begins.
    settle();
    // The roll starts on the change; the picture is taken before its clock moves.
    for (auto& [text, to] : rolls) {
        // setProgress straight after setText pins each roll at its stored fraction before its
        // clock can move.
        text->setText(to);
        text->setProgress(text->property("shotProgress").toDouble());
    }
    save("rolling-digits", &card);
}

// The control panel as the popover shows it, on a monitor in the given state.
void shootPanel(const QString& name, snapshots::PanelScene& scene, ListeningPause* pause = nullptr,
                std::optional<double> quietSeconds = std::nullopt) {
    // Set before the panel is built, so the panel is constructed as the popover shows it; Actions
    // are empty because no button is pressed.
    scene.navigation().setIsPopoverShown(true);
    auto panel = std::make_unique<ControlPanelView>(scene.settings(), scene.monitor(), scene.navigation(),
                                                    ControlPanelView::Actions{});
    if (pause) panel->setPause(pause);
    // The lambda returns the optional itself, so every call reports the same quiet seconds.
    if (quietSeconds) panel->setQuietSource([quietSeconds] { return quietSeconds; });
    panel->setAttribute(Qt::WA_DontShowOnScreen);
    panel->show();
    // Resized to its hint once shown, so each picture is as large as its content.
    panel->resize(panel->sizeHint());
    settle();
    // The panel is destroyed on return; the scene, owned by the caller, outlives it.
    save(name, panel.get());
}

// A classroom over 15 seconds: talk around -45 dBFS that swells and, with
// `loudEnd`, rises over the threshold for the last five seconds.
double classroom(int tick, bool loudEnd) {
    // A tick is a thirtieth of a second, so 15 seconds is 450 ticks.
    const double t = tick / 30.0;
    // Sines of amplitude 6, 3 and 2 around -46 keep the level between -57 and -35 dBFS.
    double db = -46 + 6 * std::sin(t * 1.7) + 3 * std::sin(t * 5.3 + 1) + 2 * std::sin(t * 13.1);
    // From ten seconds the boost ramps to 26 dB over 1.5 s and holds: 13 dB at t = 10.75, the full
    // 26 from t = 11.5.
    if (loudEnd && t > 10) db += std::min(1.0, (t - 10) / 1.5) * 26;
    return db;
}

TrainedProfile trainedProfile(const char* name, bool enabled, double centreHz) {
    TrainedProfile p;
    // Built directly rather than trained, with a fresh random id and no recording.
    p.id = Uuid::random();
    p.name = name;
    p.isEnabled = enabled;
    // Training leaves weights that sum to 1, so a score is a mean power.
    std::vector<double> w(DetectionBands::count);
    double sum = 0;
    for (int i = 0; i < DetectionBands::count; ++i) {
        const double centre = DetectionBands::centers()[static_cast<std::size_t>(i)];
        // A bell on a log2 frequency axis before division by the sum: 1 at the centre, e^-1 ≈ 0.37
        // one octave off, e^-4 ≈ 0.02 two octaves off.
        w[static_cast<std::size_t>(i)] = std::exp(-std::pow(std::log2(centre / centreHz), 2));
        sum += w[static_cast<std::size_t>(i)];
    }
    for (double v : w) p.weights.push_back(static_cast<float>(v / sum));
    return p;
}

void controlPanels() {
    // Each listening scene plays as many ticks as the monitor's history holds.
    constexpr int ticks = LevelHistory::monitorCapacity;
    {
        // Each block builds its own PanelScene, destroyed at the closing brace, so each picture
        // starts from a new scene.
        snapshots::PanelScene scene;
        shootPanel("panel-stopped", scene);
    }
    // Listening in a quiet room, behind the voice band (the popover claims the spectrum).
    auto listening = [&](snapshots::PanelScene& scene, bool loudEnd) {
        // The spectrum client and start come before the ticks, so the monitor runs while they
        // arrive.
        scene.monitor().addSpectrumClient();
        scene.monitor().start();
        scene.play(ticks, [loudEnd](int t) { return classroom(t, loudEnd); });
    };
    {
        snapshots::PanelScene scene;
        scene.settings().setDetectionFilterMode(DetectionFilterMode::voice);
        listening(scene, false);
        shootPanel("panel-running", scene);
    }
    {
        // The pause button and the quiet minutes, listening; then paused for ten minutes.
        snapshots::PanelScene scene;
        scene.settings().setDetectionFilterMode(DetectionFilterMode::voice);
        scene.settings().setQuietGoalMinutes(20);
        // The pause's clock always returns the same moment, so its shown times are the same on
        // every run.
        ListeningPause pause(scene.monitor(), scene.settings(),
                             [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 35)); });
        listening(scene, false);
        // 725 quiet seconds, twelve minutes and five, against a 20-minute goal; the same figure is
        // passed once paused.
        shootPanel("panel-running-quiet-goal", scene, &pause, 12 * 60 + 5);
        pause.pauseFor(ListeningPause::shortPause);
        shootPanel("panel-paused-ten-minutes", scene, &pause, 12 * 60 + 5);
    }
    {
        snapshots::PanelScene scene;
        scene.settings().setDetectionFilterMode(DetectionFilterMode::voice);
        listening(scene, true);
        shootPanel("panel-triggered", scene);
    }
    {
        snapshots::PanelScene scene(MicrophoneAuthorization::denied);
        // Access denied: start is called but nothing is played.
        scene.monitor().start();
        shootPanel("panel-denied", scene);
    }
    {
        snapshots::PanelScene scene(MicrophoneAuthorization::authorized,
                                    {.startError = std::nullopt, .serverUnreachable = true, .running = false});
        scene.monitor().start();
        shootPanel("panel-failed", scene);
    }
    {
        // Peak detector on a custom band: no RMS window row.
        snapshots::PanelScene scene;
        scene.settings().setMode(DetectorMode::peak);
        scene.settings().setDetectionFilterMode(DetectionFilterMode::custom);
        scene.settings().setSidechainHighpassHz(200);
        scene.settings().setSidechainLowpassHz(5000);
        listening(scene, false);
        shootPanel("panel-peak-custom", scene);
    }
    {
        snapshots::PanelScene scene;
        scene.settings().setDetectionFilterMode(DetectionFilterMode::trained);
        listening(scene, false);
        shootPanel("panel-trained-none", scene);
    }
    {
        snapshots::PanelScene scene;
        ProfileStore& store = scene.monitor().profiles();
        // Five profiles, three enabled, with weights but no recordings.
        store.add(trainedProfile("Talking", true, 900));
        store.add(trainedProfile("Laughing", true, 1500));
        store.add(trainedProfile("Chairs scraping", false, 4000));
        store.add(trainedProfile("Whistle", false, 2500));
        store.add(trainedProfile("Clapping", true, 3000));
        scene.settings().setDetectionFilterMode(DetectionFilterMode::trained);
        listening(scene, false);
        shootPanel("panel-trained", scene);
    }
    {
        snapshots::PanelScene scene;
        ProfileStore& store = scene.monitor().profiles();
        // Profiles exist but none is enabled.
        store.add(trainedProfile("Talking", false, 900));
        store.add(trainedProfile("Laughing", false, 1500));
        scene.settings().setDetectionFilterMode(DetectionFilterMode::trained);
        listening(scene, false);
        shootPanel("panel-trained-all-off", scene);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform, so no window opens; it must be set before
    // QApplication exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The monitors below log and keep profiles; none of it may reach the user's folders.
    QTemporaryDir home;
    // Each variable points to its own subfolder of the temporary home, set before QApplication and
    // any monitor; the folder is removed when home leaves scope at the end of main.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    QApplication app(argc, argv);
    // Fusion draws the same on every desktop, so the host's theme does not reach the pictures.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // The first argument, when given, replaces the default "shots" folder, relative to the working
    // directory.
    outputDir = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots"));
    // mkpath creates the folder and missing parents; failing that nothing could be saved, so the
    // tool exits with 1.
    if (!outputDir.mkpath(".")) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outputDir.path()));
        return 1;
    }
    // The views read a settings store; this one lives in a scratch folder, never the user's.
    QTemporaryDir scratch;
    // Shared by every shot in both palettes, so a setting one function changes stays in force for
    // the next unless that one sets it again.
    Settings settings(scratch.filePath("settings.json"));

    // The whole set is drawn twice, once per palette; paletteName and the application palette are
    // set before any widget of the pass is built.
    for (const auto& [name, palette] :
         {std::pair{"light", Theme::lightPalette()}, std::pair{"dark", Theme::darkPalette()}}) {
        paletteName = name;
        QApplication::setPalette(palette);
        // A fresh hint for each pass, filled by controls.
        InfoHint hint;
        meters();
        transferCurves();
        sheet(settings);
        levelScopes(settings);
        spectra(settings);
        controls(settings, hint);
        rollingDigits();
        controlPanels();
        // Each main-window view adds its scenes here.
        snapshots::homeScenes();
        hushnow::snapshots::trainScenes();
        snapshots::settingsScenes();
        snapshots::historyScenes();
    }
    return 0;
}
