// One room level everywhere, on the shared private sound server: pink noise
// played into the room is calibrated against through the Settings tab's
// panel, then a 1 kHz tone of a known level is played. Home, the popover,
// the sign, the tray, the History tab and hushnow-history's export all read
// the room's level (before the voice band the detector listens through),
// with the calibration each lesson was recorded under.
#include "app/audio/AudioMonitor.h"
#include "app/audio/LevelReadout.h"
#include "app/history/LessonRecorder.h"
#include "app/history/LessonStore.h"
#include "app/overlay/OverlayController.h"
#include "app/overlay/OverlayView.h"
#include "app/overlay/OverlayWindow.h"
#include "app/platform/AudioPlatform.h"
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulsePlaybackEngine.h"
#include "app/settings/Settings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Popover.h"
#include "app/shell/StatusItem.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/RollingText.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/history/HistoryView.h"
#include "app/ui/home/ScopeStatusBar.h"
#include "app/ui/home/ScopeView.h"
#include "app/ui/panel/LevelReadoutBlock.h"
#include "app/ui/settings/CalibrationPanel.h"
#include "tests/shell/DesktopSession.h"
#include "tests/support/TemporaryXdgHome.h"

#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace hushnow::test {
namespace {

constexpr double toneAmplitude = 0.05;  // peak of the 1 kHz tone sox writes
constexpr double referenceDbSpl = 70;   // what the reference meter "reads" for the noise

// A text that may show a level anywhere within 0.1 dB of `db`: the format
// rounds, so either neighbour of a rounding edge is right.
bool showsWithinATenth(const QString& text, double db, std::optional<double> splOffsetDb) {
    for (double d : {db - 0.1, db, db + 0.1}) {
        const double fs = splOffsetDb ? d - *splOffsetDb : d;
        if (text.contains(LevelReadout::level(fs, splOffsetDb).text(LevelReadout::Form::withUnit))) return true;
    }
    return false;
}

// The view of type T that is `page` or lies within it.
template <class T>
T& viewIn(QWidget* page) {
    if (auto* view = dynamic_cast<T*>(page)) return *view;
    T* view = page->findChild<T*>();
    if (!view) throw std::runtime_error("no such view on the page");
    return *view;
}

// The figure a text gives after `label`, up to the next comma.
QString figureAfter(const QString& text, const QString& label) {
    return text.section(label, 1).section(QLatin1Char(','), 0, 0);
}

class RoomLevelOnSoundServer : public TemporaryXdgHome {
protected:
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        settings = std::make_unique<Settings>(root() + QStringLiteral("/settings.json"));
        settings->preferences().setFlag(AppDelegate::launchedBeforeKey, true);
        settings->setInputDeviceUID(QStringLiteral("classmic"));
        // As in a classroom: A-weighted, the detector behind the voice band,
        // so the detector's level is well under the room's for pink noise.
        settings->setWeighting(LevelWeighting::aWeighted);
        settings->setDetectionFilterMode(DetectionFilterMode::voice);
        settings->setMode(DetectorMode::rms);
        settings->setRmsWindowMs(500);
        settings->setAttackMs(1);
        settings->setReleaseMs(50);
        // The sign comes only when the test flashes it, so the tray keeps its readout.
        settings->setHoldOnMs(5000);
        settings->setThresholdDb(0);
        settings->setShowLevelInMenuBar(true);
        settings->setShowThresholdInMenuBar(false);
        settings->setLevelDisplay(LevelDisplayMode::absolute);
        settings->setShowLevelOnOverlay(true);
        settings->setPlayChimeOnTrigger(false);
        AppServices services{settings.get(),
                             std::make_unique<PulseCaptureEngine>(),
                             std::make_unique<PulsePlaybackEngine>(),
                             &AudioPlatform::microphonePermission(),
                             &AudioPlatform::deviceService(),
                             &Clock::system(),
                             dataHome() + QStringLiteral("/HushNow"),
                             nullptr,
                             LaunchAtLogin(),
                             [] {},
                             nullptr};
        app = std::make_unique<AppDelegate>(std::move(services), LaunchOptions());
        app->applicationDidFinishLaunching();
        app->showMain(MainTab::home);
        ASSERT_TRUE(app->mainWindow());
    }
    void TearDown() override {
        stopPlaying();
        if (app) app->applicationWillTerminate();
        app.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    QWidget* page(MainTab tab) const { return app->mainWindow()->view()->page(tab); }
    ScopeStatusBar& home() const { return *viewIn<ScopeView>(page(MainTab::home)).statusBar(); }
    CalibrationPanel& calibration() const { return viewIn<CalibrationPanel>(page(MainTab::settings)); }
    HistoryView& history() const { return viewIn<HistoryView>(page(MainTab::history)); }
    LevelReadoutBlock& popover() const { return viewIn<LevelReadoutBlock>(app->popover()->content()); }

    QString makeSound(const QString& name, const QStringList& synth) {
        const QString path = root() + QLatin1Char('/') + name;
        EXPECT_EQ(
            QProcess::execute(QStringLiteral("sox"),
                              QStringList{QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                          QStringLiteral("-c"), QStringLiteral("2"), path, QStringLiteral("synth")} +
                                  synth),
            0);
        return path;
    }
    void play(const QString& file) {
        stopPlaying();
        player.start(QStringLiteral("paplay"),
                     {QStringLiteral("--device=room"), QStringLiteral("--latency-msec=250"), file});
        ASSERT_TRUE(player.waitForStarted());
    }
    void stopPlaying() {
        if (player.state() == QProcess::NotRunning) return;
        player.kill();
        player.waitForFinished();
    }

    // Listening anew as a lesson of its own, over the threshold for a moment
    // so that the lesson is kept, then settled on the sound now playing.
    void listenToANewLesson(double steadyWithinDb) {
        AudioMonitor& monitor = app->monitor();
        if (monitor.status().isRunning()) monitor.stop();
        app->lessonRecorder()->endLesson();
        settings->setThresholdDb(-100);
        monitor.start();
        ASSERT_TRUE(monitor.status().isRunning()) << monitor.status().message();
        ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.snapshot().isOver; }, 10000));
        QTest::qWait(500);
        settings->setThresholdDb(0);
        settle(steadyWithinDb);
    }

    // Until the room's level holds from one half second to the next (the
    // 500 ms RMS window has filled, the player has caught up).
    void settle(double steadyWithinDb) {
        std::vector<double> heard{app->monitor().snapshot().rawEnvelopeDb};
        for (int i = 0; i < 30; ++i) {
            QTest::qWait(500);
            heard.push_back(app->monitor().snapshot().rawEnvelopeDb);
            if (heard.size() >= 4 && std::fabs(heard.back() - heard[heard.size() - 2]) < steadyWithinDb) return;
        }
        std::string levels;
        for (double db : heard) levels += std::to_string(db) + " ";
        ADD_FAILURE() << "the room's level never settled: " << levels;
    }

    // The lesson recorded last, written out.
    Lesson endTheLesson() {
        app->monitor().stop();
        app->lessonRecorder()->endLesson();
        return app->lessonStore()->lessons().front();
    }

    // The sign flashed, and a frame of it drawn after a publishing tick.
    std::optional<OverlayContent> flashTheSign() {
        app->flashOverlay();
        if (!QTest::qWaitFor([&] { return !app->overlay()->windows().empty(); }, 5000)) return std::nullopt;
        OverlayView* view = app->overlay()->windows().front()->view();
        QSignalSpy refreshed(view, &OverlayView::refreshed);
        if (!refreshed.wait(5000)) return std::nullopt;
        return view->shownContent();
    }

    // hushnow-history's export of the lesson list: the row of `lessonId`, split.
    QStringList exportedRow(std::int64_t lessonId) {
        QProcess tool;
        tool.start(QStringLiteral(HUSHNOW_HISTORY_PROGRAM),
                   {QStringLiteral("export"), QStringLiteral("--database"), app->lessonStore()->path()});
        EXPECT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
        const QStringList header = lines.value(0).split(QLatin1Char(','));
        EXPECT_EQ(header.indexOf(QStringLiteral("loudest_db_spl")), 13);
        EXPECT_EQ(header.indexOf(QStringLiteral("average_db_spl")), 14);
        for (const QString& line : lines)
            if (line.startsWith(QString::number(lessonId) + QLatin1Char(','))) return line.split(QLatin1Char(','));
        ADD_FAILURE() << "no lesson " << lessonId << " in the export";
        return {};
    }

    std::unique_ptr<Settings> settings;
    std::unique_ptr<AppDelegate> app;
    QProcess player;
};

TEST_F(RoomLevelOnSoundServer, EveryFigureReadsTheCalibratedRoom) {
    AudioMonitor& monitor = app->monitor();
    const StatusItem& tray = *app->statusItem();

    // A lesson of pink noise before calibrating.
    play(makeSound(QStringLiteral("pink.wav"),
                   {QStringLiteral("120"), QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.3")}));
    listenToANewLesson(0.3);
    const double roomFs = monitor.snapshot().rawEnvelopeDb;
    ASSERT_GT(roomFs, CalibrationPanel::quietestDb);
    ASSERT_LT(roomFs, CalibrationPanel::loudestDb);
    // The reason for it all: behind the voice band the detector hears less of the room.
    EXPECT_GT(roomFs - monitor.snapshot().envelopeDb, 1.0);
    const Lesson beforeCalibrating = endTheLesson();
    EXPECT_EQ(beforeCalibrating.splOffsetDb, std::nullopt);

    // Calibrated through the panel, typing the reference meter's reading.
    listenToANewLesson(0.3);
    app->showMain(MainTab::settings);
    CalibrationPanel& panel = calibration();
    panel.refresh();
    ASSERT_EQ(panel.state(), CalibrationPanel::State::ready);
    panel.referenceField()->selectAll();
    QTest::keyClicks(panel.referenceField(), QString::number(referenceDbSpl));
    panel.refresh();
    ASSERT_TRUE(panel.calibrateButton()->isEnabled());
    QTest::mouseClick(panel.calibrateButton(), Qt::LeftButton);
    ASSERT_TRUE(settings->isCalibrated());
    const double offset = settings->splOffsetDb();

    // Right away, from one snapshot: every figure reads the reference.
    {
        home().refresh();
        popover().refresh();
        panel.refresh();
        app->refreshStatusItem();
        const double shown = home().roomReadout().value;
        EXPECT_EQ(home().roomReadout().kind, LevelReadout::Kind::dbSpl);
        EXPECT_NEAR(shown, referenceDbSpl, 0.1) << "Home";
        EXPECT_NEAR(popover().levelReadout().value, shown, 0.1) << "popover";
        EXPECT_NEAR(StatusItem::trayReadout(*settings, monitor).value, shown, 0.1) << "tray";
        EXPECT_TRUE(showsWithinATenth(tray.lastStatusTitle(), shown, offset)) << tray.lastStatusTitle().toStdString();
        EXPECT_TRUE(showsWithinATenth(panel.offsetLine()->text(), shown, offset))
            << panel.offsetLine()->text().toStdString();
        EXPECT_TRUE(showsWithinATenth(home().roomText(), shown, offset)) << home().roomText().toStdString();
    }
    // The sign, and Home from the same tick.
    {
        const std::optional<OverlayContent> sign = flashTheSign();
        ASSERT_TRUE(sign && sign->levelBlock);
        home().refresh();
        EXPECT_NEAR(sign->levelBlock->level.value, home().roomReadout().value, 0.1) << "sign";
    }
    stopPlaying();
    const Lesson noise = endTheLesson();
    ASSERT_EQ(noise.splOffsetDb, offset) << "calibrated while it was recorded";

    // The tone, whose level is known: every figure within 0.1 dB of it.
    const double toneDbSpl = 20 * std::log10(toneAmplitude / std::sqrt(2.0)) + offset;
    QTest::qWait(500);
    play(makeSound(QStringLiteral("tone.wav"), {QStringLiteral("60"), QStringLiteral("sine"), QStringLiteral("1000"),
                                                QStringLiteral("vol"), QString::number(toneAmplitude)}));
    QTest::qWait(300);
    listenToANewLesson(0.03);
    app->showMain(MainTab::home);
    home().refresh();
    popover().refresh();
    EXPECT_NEAR(home().roomReadout().value, toneDbSpl, 0.1) << "Home";
    EXPECT_NEAR(popover().levelReadout().value, toneDbSpl, 0.1) << "popover";
    EXPECT_TRUE(showsWithinATenth(home().roomText(), toneDbSpl, offset)) << home().roomText().toStdString();
    EXPECT_TRUE(showsWithinATenth(popover().levelText()->text(), toneDbSpl, offset));
    EXPECT_NEAR(StatusItem::trayReadout(*settings, monitor).value, toneDbSpl, 0.1) << "tray";
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsWithinATenth(tray.tooltip(), toneDbSpl, offset); }, 3000))
        << tray.tooltip().toStdString();
    const std::optional<OverlayContent> sign = flashTheSign();
    ASSERT_TRUE(sign && sign->levelBlock);
    EXPECT_NEAR(sign->levelBlock->level.value, toneDbSpl, 0.1) << "sign";
    EXPECT_TRUE(showsWithinATenth(sign->levelBlock->levelText, toneDbSpl, offset));
    stopPlaying();
    const Lesson tone = endTheLesson();

    // The History tab and the export: the tone's lesson in dB SPL, the
    // lesson from before calibrating still in dBFS.
    ASSERT_EQ(tone.splOffsetDb, offset);
    EXPECT_NEAR(tone.loudestDb + offset, toneDbSpl, 0.1);
    app->showMain(MainTab::history);
    history().selectLesson(tone.id);
    EXPECT_TRUE(showsWithinATenth(figureAfter(history().figuresText(), QStringLiteral("Loudest ")), toneDbSpl, offset))
        << history().figuresText().toStdString();
    const QStringList toneRow = exportedRow(tone.id);
    ASSERT_GE(toneRow.size(), 16);
    EXPECT_NEAR(toneRow[13].toDouble(), toneDbSpl, 0.1) << "exported loudest";

    // The noise's lesson: the tab and the export say the same.
    history().selectLesson(noise.id);
    const QStringList noiseRow = exportedRow(noise.id);
    ASSERT_GE(noiseRow.size(), 16);
    EXPECT_NEAR(noiseRow[14].toDouble(), noise.averageDb + offset, 0.051);
    EXPECT_TRUE(showsWithinATenth(figureAfter(history().figuresText(), QStringLiteral("average ")),
                                  noise.averageDb + offset, offset))
        << history().figuresText().toStdString();

    history().selectLesson(beforeCalibrating.id);
    EXPECT_FALSE(history().figuresText().contains(QStringLiteral("dB SPL"))) << history().figuresText().toStdString();
    EXPECT_TRUE(history().figuresText().contains(
        LevelReadout::level(beforeCalibrating.loudestDb, std::nullopt).text(LevelReadout::Form::withUnit)));
    const QStringList uncalibratedRow = exportedRow(beforeCalibrating.id);
    ASSERT_GE(uncalibratedRow.size(), 16);
    EXPECT_EQ(uncalibratedRow[13], QString());
}

}  // namespace
}  // namespace hushnow::test
