/*
 * Draws the Home tab's scope view, preset menu and spectrum and envelope sheets from synthetic
 * audio and saves each as a picture. Each scene builds a fresh PanelScene in its own block, so
 * settings, profiles and monitor state never carry from one picture to the next. Settings are
 * changed first, then `listen` starts the monitor and plays a classroom into it. Only after that
 * is the view built and shot. Sheets that need the spectrum register a spectrum client around the
 * playback and remove it once the picture is saved.
 */
#include "tools/hushnow-snapshots/HomeScenes.h"

#include "app/settings/ProfileStore.h"
#include "app/ui/home/ScopePresetBar.h"
#include "app/schedule/ListeningPause.h"
#include "app/ui/home/ScopeView.h"
#include "app/ui/sheets/EnvelopeSheet.h"
#include "app/ui/sheets/SpectrumSheet.h"
#include "dsp/DetectionBands.h"
#include "dsp/Preset.h"
#include "tools/hushnow-snapshots/PanelScene.h"
#include "tools/hushnow-snapshots/Shots.h"

#include <QMenu>

#include <cmath>
#include <memory>

namespace hushnow::snapshots {

namespace {

// Each scene plays LevelHistory::monitorCapacity ticks, at 30 ticks per second of simulated audio.
constexpr int ticks = LevelHistory::monitorCapacity;

// Talk around -46 dBFS that swells; with `loudEnd` it rises over the
// threshold for the last five seconds.
double classroom(int tick, bool loudEnd) {
    // Ticks become seconds at 30 per tick. The three sines swing the level by up to 11 dB, so talk
    // stays between about -57 and -35 dBFS.
    const double t = tick / 30.0;
    double db = -46 + 6 * std::sin(t * 1.7) + 3 * std::sin(t * 5.3 + 1) + 2 * std::sin(t * 13.1);
    // After 10 s the boost ramps in over 1.5 s. At t = 10.75 s (tick 322) it adds 13 dB, and from
    // 11.5 s on the full 26 dB lifts the talk to about -20 dBFS.
    if (loudEnd && t > 10) db += std::min(1.0, (t - 10) / 1.5) * 26;
    return db;
}

// Builds a profile with a random id and weights falling off as a Gaussian in octaves around
// `centreHz`. A band one octave away gets e^-1 ≈ 0.37 of the peak, and one two octaves away gets
// e^-4 ≈ 0.018.
TrainedProfile profile(const char* name, bool enabled, double centreHz) {
    TrainedProfile p;
    p.id = Uuid::random();
    p.name = name;
    p.isEnabled = enabled;
    std::vector<double> w(DetectionBands::count);
    double sum = 0;
    for (int i = 0; i < DetectionBands::count; ++i) {
        const double centre = DetectionBands::centers()[static_cast<std::size_t>(i)];
        w[static_cast<std::size_t>(i)] = std::exp(-std::pow(std::log2(centre / centreHz), 2));
        sum += w[static_cast<std::size_t>(i)];
    }
    // Dividing by the sum makes the weights add up to 1, whatever the centre.
    for (double v : w) p.weights.push_back(static_cast<float>(v / sum));
    return p;
}

// Starts the monitor, then feeds it `ticks` ticks of the classroom level curve.
void listen(PanelScene& scene, bool loudEnd) {
    scene.monitor().start();
    scene.play(ticks, [loudEnd](int t) { return classroom(t, loudEnd); });
}

// `pause` is optional; without it the view gets neither a pause nor a quiet source.
void shootScope(const QString& name, PanelScene& scene, QSize size = {1040, 860}, ListeningPause* pause = nullptr) {
    auto view = std::make_unique<ScopeView>(scene.settings(), scene.monitor(), scene.navigation(), [] {});
    if (pause) {
        view->setPause(pause);
        // A fixed quiet figure of 12 * 60 + 5 = 725, so the quiet display is the same on every
        // run.
        view->setQuietSource([]() -> std::optional<double> { return 12 * 60 + 5; });
    }
    // Rendered without appearing on screen; `grab` in `save` still paints it.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(size);
    view->show();
    // The first settle lets the shown view lay out. Then the graphs are refreshed from the
    // monitor, and the longer settle lets their animations finish before the grab.
    settle();
    view->refreshGraphs();
    settle(250);
    save(name, view.get());
}

void scopeViews() {
    {
        PanelScene scene;
        shootScope("home-stopped", scene);
    }
    {
        PanelScene scene;
        scene.settings().setDetectionFilterMode(DetectionFilterMode::voice);
        listen(scene, false);
        shootScope("home-listening", scene);
    }
    {
        // The pause button and the quiet minutes; then paused for ten minutes.
        PanelScene scene;
        scene.settings().setDetectionFilterMode(DetectionFilterMode::voice);
        // The pause gets a clock that always returns the same moment, so the remaining-time text
        // is the same on every run.
        ListeningPause pause(scene.monitor(), scene.settings(),
                             [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 35)); });
        listen(scene, false);
        shootScope("home-listening-quiet", scene, {1040, 860}, &pause);
        // The same scene is shot again after the short pause starts, so both pictures share one
        // playback.
        pause.pauseFor(ListeningPause::shortPause);
        shootScope("home-paused-ten-minutes", scene, {1040, 860}, &pause);
    }
    {
        PanelScene scene;
        scene.settings().setDetectionFilterMode(DetectionFilterMode::voice);
        scene.settings().setShowSign(true);
        // With `loudEnd`, the last stretch rises about 26 dB, enough to trigger the sign, which is
        // enabled just before.
        listen(scene, true);
        shootScope("home-triggered", scene);
    }
    {
        PanelScene scene;
        scene.settings().setShowWaveform(true);
        // Ratio 4 makes the processed waveform visibly smaller than the input.
        scene.settings().setRatio(4);
        listen(scene, true);
        shootScope("home-waveform", scene);
    }
    {
        // Ratio 1 and no make-up: the waveform shows the input alone.
        PanelScene scene;
        scene.settings().setShowWaveform(true);
        scene.settings().setRatio(1);
        scene.settings().setAutoMakeup(false);
        scene.settings().setMakeupGainDb(0);
        listen(scene, false);
        shootScope("home-waveform-input-only", scene);
    }
    {
        PanelScene scene;
        // A custom 200–5000 Hz side-chain band with the peak detector, shot in a smaller 900×740
        // window.
        scene.settings().setDetectionFilterMode(DetectionFilterMode::custom);
        scene.settings().setSidechainHighpassHz(200);
        scene.settings().setSidechainLowpassHz(5000);
        scene.settings().setMode(DetectorMode::peak);
        listen(scene, false);
        shootScope("home-narrow-custom", scene, {900, 740});
    }
    {
        PanelScene scene;
        // Three profiles, the last disabled, so the trained list shows both states; the window is
        // 1200 pixels tall to fit them.
        ProfileStore& store = scene.monitor().profiles();
        store.add(profile("Talking", true, 900));
        store.add(profile("Laughing", true, 1500));
        store.add(profile("Chairs scraping", false, 4000));
        scene.settings().setDetectionFilterMode(DetectionFilterMode::trained);
        listen(scene, false);
        shootScope("home-tall-trained", scene, {1040, 1200});
    }
}

void sheets() {
    // One spectrum sheet per detection filter mode. The trained mode first gets two profiles to
    // show.
    for (DetectionFilterMode mode : allCases<DetectionFilterMode>()) {
        PanelScene scene;
        if (mode == DetectionFilterMode::trained) {
            scene.monitor().profiles().add(profile("Talking", true, 900));
            scene.monitor().profiles().add(profile("Laughing", true, 1800));
        }
        scene.settings().setDetectionFilterMode(mode);
        scene.settings().setSidechainHighpassHz(180);
        scene.settings().setSidechainLowpassHz(4200);
        scene.settings().setSidechainSlope(24);
        // The spectrum client is added before playback and removed after the shot, so each scene's
        // registration is paired.
        scene.monitor().addSpectrumClient();
        listen(scene, false);
        // The file name is built from the mode's raw string value, for example "spectrum-sheet-"
        // followed by that value.
        const QString name = QString::fromUtf8(rawValue(mode).data(), static_cast<qsizetype>(rawValue(mode).size()));
        shootWindow("spectrum-sheet-" + name, std::make_unique<SpectrumSheet>(scene.settings(), scene.monitor()));
        scene.monitor().removeSpectrumClient();
    }
    {
        PanelScene scene;
        scene.settings().setMode(DetectorMode::rms);
        shootWindow("envelope-sheet-rms", std::make_unique<EnvelopeSheet>(scene.settings()));
    }
    {
        PanelScene scene;
        Settings& s = scene.settings();
        s.setMode(DetectorMode::peak);
        s.setAttackMs(1);
        s.setReleaseMs(50);
        s.setHoldOnMs(0);
        s.setHoldOffMs(0);
        // A 1 ms attack, 50 ms release and no holds make the envelope follow the input closely
        // around -30 dB.
        s.setThresholdDb(-30);
        shootWindow("envelope-sheet-peak", std::make_unique<EnvelopeSheet>(s));
    }
    {
        // The sign never shows: the show-after delay outlasts the loud stretch.
        PanelScene scene;
        Settings& s = scene.settings();
        s.setMode(DetectorMode::peak);
        s.setAttackMs(1);
        s.setReleaseMs(600);
        // A 5000 ms hold-on is what keeps the sign from showing in this sheet.
        s.setHoldOnMs(5000);
        s.setThresholdDb(-30);
        shootWindow("envelope-sheet-held-back", std::make_unique<EnvelopeSheet>(s));
    }
}

// The preset menu's first group open, with the active preset checked.
void presetMenu() {
    PanelScene scene;
    ScopeView view(scene.settings(), scene.monitor(), scene.navigation(), [] {});
    QMenu* menu = view.presetBar()->presetMenu();
    // Emitting aboutToShow by hand runs whatever is connected to it, as Qt would just before the
    // menu opens.
    emit menu->aboutToShow();
    QMenu* group = menu->actions().front()->menu();
    // Applies the preset named by the first entry of the first group, then emits aboutToShow again
    // so the check marks match the new settings.
    scene.settings().apply(*Preset::find(group->actions().front()->data().toString().toStdString()));
    emit menu->aboutToShow();
    // The group menu is never shown, so adjustSize gives it its size before the grab.
    group->adjustSize();
    save("home-preset-menu", group);
}

}  // namespace

// Runs scope views, the preset menu, then the sheets. Each builds its own scenes, so the order
// only decides the order files are written.
void homeScenes() {
    scopeViews();
    presetMenu();
    sheets();
}

}  // namespace hushnow::snapshots
