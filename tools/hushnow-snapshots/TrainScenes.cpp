/*
 * Builds the Train tab offscreen in several states and saves a picture of each, one function per
 * state, run in turn by trainScenes. TrainScene owns a PanelScene, a silent audio output and the
 * TrainView that reads both. Its hear method feeds the monitor a steady level while ticking the
 * recorder, so each scene drives the view only through calls and fixed levels. profileAround and
 * giveRecording make saved profiles without live training, and threeProfiles adds them to the
 * monitor's profile store before listening.
 */
#include "tools/hushnow-snapshots/TrainScenes.h"

#include "app/audio/AudioOutput.h"
#include "app/platform/AudioFileWriter.h"
#include "app/platform/SilentPlaybackEngine.h"
#include "app/settings/ProfileStore.h"
#include "app/ui/train/AuditionOverlay.h"
#include "app/ui/train/LiveMatchBlock.h"
#include "app/ui/train/ProfileRow.h"
#include "app/ui/train/RecorderBlock.h"
#include "app/ui/train/SavedProfilesBlock.h"
#include "app/ui/train/TrainView.h"
#include "dsp/DetectionBands.h"
#include "tools/hushnow-snapshots/PanelScene.h"
#include "tools/hushnow-snapshots/Shots.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace hushnow::snapshots {
namespace {

// Steady dBFS levels that hear feeds on every publishing tick; each listening scene plays the
// quiet one first.
constexpr double quietRoomDb = -62;
constexpr double talkingDb = -24;

// The Train tab in a main window's size, on a monitor listening to a room.
class TrainScene {
public:
    // The tab is selected before the view exists, and the view is marked not to show on screen, so
    // show() lays it out and paints it without opening a window; save only ever grows the 900 by
    // 740 size.
    TrainScene() {
        scene_.navigation().setSelectedTab(MainTab::train);
        view_ = std::make_unique<TrainView>(scene_.settings(), scene_.monitor(), scene_.navigation(), output_);
        view_->setAttribute(Qt::WA_DontShowOnScreen);
        view_->resize(900, 740);
        view_->show();
    }

    void listen() { scene_.monitor().start(); }
    // Sound at a level for a number of the recorder's ticks (two publishing ticks each).
    void hear(int ticks, double levelDb) {
        for (int t = 0; t < ticks; ++t) {
            scene_.play(2, [levelDb](int) { return levelDb; });
            view_->recorder()->tick();
        }
        // Live match is refreshed once, after all ticks, so it reads their final state.
        view_->liveMatch()->refresh();
    }

    // Tall enough for everything, so the picture shows the whole tab.
    void save(const QString& name) {
        // Settling before measuring lets the page's size hint reflect the finished layout, and
        // settling after the resize lays out the new height before capture; a page hinting 1100
        // pixels gives 900 by 1100, one hinting 600 keeps 740.
        settle();
        QWidget* page = view_->scrollArea()->widget();
        view_->resize(900, std::max(740, page->sizeHint().height()));
        settle();
        snapshots::save(name, view_.get());
    }

    PanelScene& scene() { return scene_; }
    TrainView& view() { return *view_; }

private:
    // Declared before output_ and view_, so it is built first and destroyed last, and view_, which
    // is handed both, is destroyed before either.
    PanelScene scene_;
    AudioOutput output_{std::make_unique<SilentPlaybackEngine>()};
    std::unique_ptr<TrainView> view_;
};

// A profile as training would make it: the room level everywhere, and the
// sound rising `riseDb` over it around `centreHz`.
TrainedProfile profileAround(const char* name, double centreHz, double riseDb) {
    std::vector<double> room(DetectionBands::count, 1e-7);
    std::vector<double> sound(room);
    for (int i = 0; i < DetectionBands::count; ++i) {
        const double c = DetectionBands::centers()[static_cast<std::size_t>(i)];
        // The rise is a bell on a log2 frequency axis: full riseDb at the centre, riseDb·e^-1.5
        // (about 22 %) one octave off; with 18 dB that is power ×63 at the centre and about ×2.5
        // an octave away.
        const double rise = riseDb * std::exp(-std::pow(std::log2(c / centreHz), 2) * 1.5);
        sound[static_cast<std::size_t>(i)] = room[static_cast<std::size_t>(i)] * std::pow(10.0, rise / 10);
    }
    return *TrainedProfile::train(name, sound, room);
}

// Half a second of tone as the profile's recording.
void giveRecording(TrainedProfile& profile, const QString& folder) {
    const std::string file = profile.id.toString() + ".caf";
    std::vector<float> samples(24000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 440 * double(i) / 48000));
    AudioFileWriter writer;
    // Each step's result counts as failure when true; the first failure returns early with
    // recordingFilename unset, so the profile has no recording.
    if (writer.open(QDir(folder).filePath(QString::fromStdString(file)).toStdString(), 48000) ||
        writer.write(samples.data(), static_cast<std::int64_t>(samples.size())) || writer.finish())
        return;
    profile.recordingFilename = file;
}

void notListening() {
    TrainScene s;
    s.save("train-not-listening");
}

void idle() {
    TrainScene s;
    s.listen();
    s.hear(40, quietRoomDb);
    s.save("train-idle");
}

void recording() {
    TrainScene s;
    s.listen();
    s.hear(40, quietRoomDb);
    s.view().recorder()->nameField()->setText("Talking");
    s.view().recorder()->start();
    s.hear(40, talkingDb);
    // Moves the trainer's clock on 21 steps without real time passing; refresh then makes the
    // recorder read it.
    for (int k = 0; k < 21; ++k) s.scene().monitor().trainer().advanceTrainingClock();
    s.view().recorder()->refresh();
    s.save("train-recording");
}

void stopped() {
    TrainScene s;
    s.scene().settings().setDetectionFilterMode(DetectionFilterMode::voice);
    s.listen();
    s.hear(40, quietRoomDb);
    s.view().recorder()->nameField()->setText("Talking");
    s.view().recorder()->start();
    s.hear(40, talkingDb);
    s.view().recorder()->finish();
    s.hear(4, talkingDb);
    s.save("train-stopped");
}

void threeProfiles() {
    TrainScene s;
    ProfileStore& store = s.scene().monitor().profiles();
    TrainedProfile talking = profileAround("Talking", 600, 18);
    TrainedProfile laughing = profileAround("Laughing", 1800, 14);
    TrainedProfile chairs = profileAround("Chairs scraping", 4500, 10);
    // Disabled before it is added; talking and chairs get recordings, laughing does not.
    chairs.isEnabled = false;
    giveRecording(talking, store.recordingsFolder());
    giveRecording(chairs, store.recordingsFolder());
    for (const TrainedProfile& p : {talking, laughing, chairs}) store.add(p);
    s.scene().settings().setDetectionFilterMode(DetectionFilterMode::trained);
    s.scene().settings().setAuditionEnabled(true);
    s.listen();
    s.hear(40, talkingDb);
    // Laughing open for renaming; no recording was kept for it.
    ProfileRow* row = s.view().savedProfiles()->rows()[1];
    // Rows 1 and 2 are taken to be laughing and chairs, following the order of the adds above.
    row->expandButton()->click();
    row->nameField()->setText("Laughing (back row)");
    // Chairs scraping asked about after its bin was clicked.
    s.view().savedProfiles()->rows()[2]->deleteButton()->click();
    // The pointer over the spectrum near 1 kHz.
    AuditionOverlay* overlay = s.view().liveMatch()->overlay();
    // The x position assumes a logarithmic axis from 20 Hz across three decades: log10(1000/20)/3
    // ≈ 0.566, so on a 600-pixel overlay the pointer sits near 340.
    overlay->hover(overlay->width() * std::log10(1000.0 / 20) / 3);
    s.save("train-profiles");
}

}  // namespace

// Each scene builds its own TrainScene and lets it go out of scope before the next starts.
void trainScenes() {
    notListening();
    idle();
    recording();
    stopped();
    threeProfiles();
}

}  // namespace hushnow::snapshots
