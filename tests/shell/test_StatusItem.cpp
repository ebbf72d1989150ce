// The tray icon: its symbol for each state of the monitor, the readout in
// its place, the caches that keep an unchanged state from redrawing, the
// tooltip and the right-click menu.
#include "app/audio/LevelReadout.h"
#include "app/shell/Popover.h"
#include "app/shell/StatusIcon.h"
#include "app/schedule/ListeningPause.h"
#include "app/shell/StatusItem.h"
#include "tests/shell/AppFixture.h"
#include "tests/support/BandSplitRoom.h"
#include "tests/shell/DesktopSession.h"

#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace hushnow::test {
namespace {

// The tooltip's first line in every state; when a readout is shown, it follows after a newline.
const QString tooltipTitle = QStringLiteral("HushNow  ·  Ctrl+Alt+Shift+Super+Q");

// Lets the refreshes the monitor's and the settings' changes queued run, but
// not the readout timer: what shows then came from the subscriptions.
void deliverQueuedRefreshes() { QCoreApplication::sendPostedEvents(); }

// One row of the table: how to bring the monitor into a state, the symbol name expected for it,
// and the text of the menu's first item.
struct SymbolCase {
    const char* name;
    std::function<void(AppFixture&, AppDelegate&)> bringAbout;
    const char* symbol;
    const char* firstMenuItem;
};

// gtest prints a parameter through PrintTo; only the name is printed, since a std::function has
// nothing readable to show.
void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }

class StatusSymbol : public AppFixture, public ::testing::WithParamInterface<SymbolCase> {};

TEST_P(StatusSymbol, ShowsWhatTheMonitorIsDoing) {
    const SymbolCase& c = GetParam();
    // The readout is off, so the symbol shows in every state and shownNumber stays empty.
    settings().setShowLevelInMenuBar(false);
    AppDelegate& app = launch();
    c.bringAbout(*this, app);
    // The state changes only queue refreshes; they must run before the item is checked.
    deliverQueuedRefreshes();

    const StatusItem& item = *app.statusItem();
    EXPECT_EQ(item.lastStatusSymbol(), QString::fromLatin1(c.symbol));
    EXPECT_TRUE(item.hasSymbolImage());
    EXPECT_TRUE(item.shownNumber().isEmpty());
    EXPECT_FALSE(item.icon().isNull());
    EXPECT_EQ(item.tooltip(), tooltipTitle);

    // The test takes the built menu and deletes it at the end of the scope.
    std::unique_ptr<QMenu> menu(app.buildStatusMenu());
    EXPECT_EQ(menu->actions().front()->text(), QString::fromUtf8(c.firstMenuItem));
}

// Permission denied and failed share the warning symbol. Only running and triggered offer a pause
// as the first item. The last lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    States, StatusSymbol,
    ::testing::Values(SymbolCase{"stopped", [](AppFixture&, AppDelegate&) {}, "ear", "Start Listening"},
                      SymbolCase{"running", [](AppFixture&, AppDelegate& app) { app.monitor().start(); },
                                 "ear.and.waveform", "Pause for 10 minutes"},
                      SymbolCase{"triggered",
                                 [](AppFixture& f, AppDelegate& app) {
                                     app.monitor().start();
                                     f.makeRoomTrigger();
                                     // An ASSERT inside the lambda returns from the lambda only,
                                     // not from the test, but its failure is still recorded.
                                     ASSERT_TRUE(app.monitor().isTriggered());
                                 },
                                 "hand.raised.fill", "Pause for 10 minutes"},
                      SymbolCase{"permissionDenied",
                                 [](AppFixture& f, AppDelegate& app) {
                                     f.permission.setAuthorizationStatus(MicrophoneAuthorization::denied);
                                     app.monitor().start();
                                     ASSERT_EQ(app.monitor().status(), MonitorStatus::permissionDenied());
                                 },
                                 "ear.trianglebadge.exclamationmark", "Start Listening"},
                      SymbolCase{"failed",
                                 [](AppFixture& f, AppDelegate& app) {
                                     // A non-empty startError makes the fake capture fail to
                                     // start, so the monitor's status becomes failed.
                                     f.capture.startError = "the device went away";
                                     app.monitor().start();
                                     ASSERT_EQ(app.monitor().status().kind(), MonitorStatus::Kind::failed);
                                 },
                                 "ear.trianglebadge.exclamationmark", "Start Listening"}),
    [](const auto& info) { return std::string(info.param.name); });

using StatusReadout = AppFixture;

// How many pixels of the icon are clearly red.
int redPixels(const QIcon& icon) {
    // The icon is drawn at 22 px and converted to ARGB32, so pixelColor reads plain ARGB values.
    const QImage image = icon.pixmap(22).toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel is "clearly red" only when it is nearly opaque, has strong red, and has weak
            // green and blue. Anti-aliased edges and dark ink do not count.
            if (c.alpha() > 200 && c.red() > 180 && c.green() < 110 && c.blue() < 110) ++count;
        }
    return count;
}

// How many pixels of the icon are dark, as ink on a light tray is.
int darkPixels(const QIcon& icon) {
    const QImage image = icon.pixmap(22).toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // An opaque pixel with lightness under 0.25 counts as ink.
            if (c.alpha() > 200 && c.lightnessF() < 0.25) ++count;
        }
    return count;
}

TEST_F(StatusReadout, ShowsTheLevelInPlaceOfTheSymbolOnlyWhileListening) {
    settings().setShowLevelInMenuBar(true);
    settings().setShowThresholdInMenuBar(false);
    settings().setLevelDisplay(LevelDisplayMode::relative);
    // The instant peak detector makes a single hear() set the level at once.
    useInstantPeakDetector();
    // With the relative display, hearing -42 against -30 reads -42 - (-30) = -12, shown as " -12
    // under".
    settings().setThresholdDb(-30);
    AppDelegate& app = launch();
    waitUntilDocked();
    const StatusItem& item = *app.statusItem();
    // Stopped: the symbol, and no readout however long one waits.
    QTest::qWait(3 * StatusItem::readoutIntervalMs);
    EXPECT_EQ(item.lastStatusSymbol(), QStringLiteral("ear"));
    EXPECT_TRUE(item.lastStatusTitle().isEmpty());
    EXPECT_TRUE(item.shownNumber().isEmpty());

    app.monitor().start();
    hear(-42);
    // The readout timer brings it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item.lastStatusTitle().isEmpty(); }, 2000));
    EXPECT_EQ(item.lastStatusTitle(), QStringLiteral(" -12 under"));
    EXPECT_EQ(item.shownNumber(), QStringLiteral("-12"));
    // A new readout reaches the tooltip within its interval.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item.tooltip() == tooltipTitle + QStringLiteral("\n-12 under"); }, 2000))
        << item.tooltip().toStdString();
    // The level is under the threshold, so none of the number is drawn in red.
    EXPECT_EQ(redPixels(item.icon()), 0);
    // The test desktop's tray is light: the number is in dark ink.
    EXPECT_TRUE(item.isTrayLight());
    // More than 20 dark pixels show that the number is drawn in ink suited to a light tray.
    EXPECT_GT(darkPixels(item.icon()), 20);

    // Pausing puts the symbol back and drops the readout.
    app.monitor().stop();
    // Stopping queues a refresh, and it is run here so the symbol comes back without waiting for
    // the timer.
    deliverQueuedRefreshes();
    EXPECT_EQ(item.lastStatusSymbol(), QStringLiteral("ear"));
    EXPECT_TRUE(item.lastStatusTitle().isEmpty());
    EXPECT_TRUE(item.shownNumber().isEmpty());
    // The tooltip takes its new text a moment later, as it does every change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item.tooltip() == tooltipTitle; }, 2000)) << item.tooltip().toStdString();
}

// One readout row: display mode, whether the threshold is appended, whether dB SPL is used, the
// level heard, and the expected title and compact number.
struct ReadoutTextCase {
    const char* name;
    LevelDisplayMode display;
    bool showThreshold;
    bool calibrated;
    double levelDb;
    const char* text;
    const char* number;
    // The room as the voice band hears only part of it (levelDb unused).
    bool bandSplit = false;
};

void PrintTo(const ReadoutTextCase& c, std::ostream* os) { *os << c.name; }

class ReadoutText : public AppFixture, public ::testing::WithParamInterface<ReadoutTextCase> {};

TEST_P(ReadoutText, FollowsTheDisplaySettings) {
    const ReadoutTextCase& c = GetParam();
    settings().setShowLevelInMenuBar(true);
    settings().setLevelDisplay(c.display);
    settings().setShowThresholdInMenuBar(c.showThreshold);
    settings().setIsCalibrated(c.calibrated);
    // With an offset of 100, -42 dBFS reads as 58 dB SPL, and the -30 threshold reads as 70 dB
    // SPL.
    settings().setSplOffsetDb(100);
    settings().setThresholdDb(-30);
    useInstantPeakDetector();
    if (c.bandSplit) BandSplitRoom::configure(settings());
    AppDelegate& app = launch();
    app.monitor().start();
    if (c.bandSplit) {
        std::vector<float> samples = BandSplitRoom::samples();
        float* channels[] = {samples.data()};
        // The band-split room's samples go straight to the fake capture as one channel at 48000
        // Hz. pump() then makes the monitor process them in place of hear().
        FakeCaptureEngine::deliver(capture, AudioBufferView{channels, 1, static_cast<int>(samples.size()), 48000});
        app.monitor().pump();
    } else {
        hear(c.levelDb);
    }
    // Refreshing directly checks the text without waiting for the readout timer.
    app.refreshStatusItem();
    EXPECT_EQ(app.statusItem()->lastStatusTitle(), QString::fromUtf8(c.text));
    EXPECT_EQ(app.statusItem()->shownNumber(), QString::fromUtf8(c.number));
}

// For relativeOver, -25 - (-30) = +5. For absolute, -42.21 shows one decimal, -42.2, and the
// whole-decibel number -42. A level of -130 counts as silence and shows "--". Behind the band,
// -17.1 + 100 = 82.9 reads 83, and -23.0 against -30 is +7.
INSTANTIATE_TEST_SUITE_P(
    Displays, ReadoutText,
    ::testing::Values(
        ReadoutTextCase{"relativeUnder", LevelDisplayMode::relative, false, false, -42, " -12 under", "-12"},
        ReadoutTextCase{"relativeOver", LevelDisplayMode::relative, false, false, -25, " +5 over", "+5"},
        ReadoutTextCase{"absolute", LevelDisplayMode::absolute, false, false, -42.21, " -42.2 dBFS", "-42"},
        ReadoutTextCase{"absoluteWithThreshold", LevelDisplayMode::absolute, true, false, -42.21,
                        " -42.2  thr -30.0 dBFS", "-42"},
        ReadoutTextCase{"calibrated", LevelDisplayMode::absolute, false, true, -42, " 58 dB SPL", "58"},
        ReadoutTextCase{"silence", LevelDisplayMode::absolute, false, false, -130, " --", "--"},
        // Behind the voice band: the room's level (-17.1 dBFS), or the
        // detector's (-23.0 dBFS) distance from the threshold.
        ReadoutTextCase{"roomBehindABand", LevelDisplayMode::absolute, false, true, 0, " 83 dB SPL", "83", true},
        ReadoutTextCase{"roomBehindABandWithThreshold", LevelDisplayMode::absolute, true, true, 0, " 83  thr 70 dB SPL",
                        "83", true},
        ReadoutTextCase{"detectorBehindABandFromTheThreshold", LevelDisplayMode::relative, false, true, 0, " +7 over",
                        "+7", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Counters of drawing work, read before and after repeated refreshes of the same state.
TEST_F(StatusReadout, AnUnchangedStateRedrawsNothing) {
    settings().setShowLevelInMenuBar(true);
    settings().setShowThresholdInMenuBar(false);
    useInstantPeakDetector();
    AppDelegate& app = launch();
    waitUntilDocked();
    app.monitor().start();
    hear(-42);
    app.refreshStatusItem();
    const StatusItem& item = *app.statusItem();
    const int symbols = item.symbolImagesBuilt();
    const int titles = item.titlesBuilt();
    const int icons = item.iconsInstalled();

    // Five direct refreshes, plus the timer's, all see the same state and must build no symbol,
    // title or icon.
    for (int i = 0; i < 5; ++i) app.refreshStatusItem();
    QTest::qWait(4 * StatusItem::readoutIntervalMs);  // the timer's refreshes too
    EXPECT_EQ(item.symbolImagesBuilt(), symbols);
    EXPECT_EQ(item.titlesBuilt(), titles);
    EXPECT_EQ(item.iconsInstalled(), icons);

    // A new text whose number is the same keeps the icon and changes the tooltip.
    settings().setLevelDisplay(LevelDisplayMode::absolute);
    hear(-42.1);
    app.refreshStatusItem();
    const int iconsNow = item.iconsInstalled();
    hear(-42.3);
    app.refreshStatusItem();
    EXPECT_EQ(item.titlesBuilt(), titles + 2);
    EXPECT_EQ(item.iconsInstalled(), iconsNow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item.tooltip() == tooltipTitle + QStringLiteral("\n-42.3 dBFS"); }, 2000))
        << item.tooltip().toStdString();
}

// The threshold moves from -29.99 to -30.01 around a level of -30. The text stays " -30.0 dBFS",
// but isOver flips, so the title cache must also key on the over flag.
TEST_F(StatusReadout, CrossingTheThresholdWithTheSameTextStillRecolours) {
    settings().setShowLevelInMenuBar(true);
    settings().setShowThresholdInMenuBar(false);
    settings().setLevelDisplay(LevelDisplayMode::absolute);
    useInstantPeakDetector();
    settings().setThresholdDb(-29.99);
    AppDelegate& app = launch();
    waitUntilDocked();
    app.monitor().start();
    hear(-30);
    app.refreshStatusItem();
    const StatusItem& item = *app.statusItem();
    ASSERT_EQ(item.lastStatusTitle(), QStringLiteral(" -30.0 dBFS"));
    ASSERT_FALSE(item.lastStatusOver());
    EXPECT_EQ(redPixels(item.icon()), 0);
    const int titles = item.titlesBuilt();
    const int icons = item.iconsInstalled();

    settings().setThresholdDb(-30.01);
    hear(-30);
    // This confirms the monitor judged the level against the new threshold before the refresh.
    ASSERT_TRUE(app.monitor().snapshot().isOver);
    app.refreshStatusItem();
    EXPECT_EQ(item.lastStatusTitle(), QStringLiteral(" -30.0 dBFS"));
    EXPECT_TRUE(item.lastStatusOver());
    EXPECT_EQ(item.titlesBuilt(), titles + 1);
    // Exactly one title build and one icon install: the icon is redrawn in red only for the
    // crossing.
    EXPECT_EQ(item.iconsInstalled(), icons + 1);
    EXPECT_GT(redPixels(item.icon()), 10);
}

// Turning the readout off must clear the title, number and tooltip as soon as the settings' queued
// refresh runs, with no timer wait.
TEST_F(StatusReadout, SwitchingTheReadoutOffClearsItAtOnce) {
    settings().setShowLevelInMenuBar(true);
    AppDelegate& app = launch();
    waitUntilDocked();
    app.monitor().start();
    hear(-42);
    app.refreshStatusItem();
    const StatusItem& item = *app.statusItem();
    ASSERT_FALSE(item.shownNumber().isEmpty());

    settings().setShowLevelInMenuBar(false);
    deliverQueuedRefreshes();
    EXPECT_TRUE(item.lastStatusTitle().isEmpty());
    EXPECT_TRUE(item.shownNumber().isEmpty());
    EXPECT_EQ(item.lastStatusSymbol(), QStringLiteral("ear.and.waveform"));
    EXPECT_EQ(item.tooltip(), tooltipTitle);

    // Turning it back on brings a number from the queued refresh alone.
    settings().setShowLevelInMenuBar(true);
    deliverQueuedRefreshes();
    EXPECT_FALSE(item.shownNumber().isEmpty());
}

TEST(StatusIconNumber, IsTheReadoutInWholeDecibels) {
    using K = LevelReadout::Kind;
    // compactNumber rounds to whole decibels: -42.4 gives -42 and -42.6 gives -43. -0.4 shows as
    // "0" with no sign. Relative values carry a sign, none shows "--", and the third field true on
    // a dbSpl value adds "?".
    const std::pair<LevelReadout, const char*> cases[] = {
        {{K::dbfs, -42.4}, "-42"},   {{K::dbfs, -42.6}, "-43"}, {{K::relative, 3}, "+3"},
        {{K::relative, -12}, "-12"}, {{K::dbSpl, 54}, "54"},    {LevelReadout::none(), "--"},
        {{K::dbfs, -0.4}, "0"},      {{K::dbSpl, 58}, "58"},    {{K::dbSpl, 58, true}, "58?"},
    };
    // On failure, the full text with its unit is printed to identify the case.
    for (const auto& [readout, number] : cases)
        EXPECT_EQ(readout.compactNumber(), QString::fromUtf8(number))
            << readout.text(LevelReadout::Form::withUnit).toStdString();
}

// Clicks on the real tray icon, as the user makes them.
using TrayClicks = AppFixture;

TEST_F(TrayClicks, ARightClickShowsTheMenuAndTheNextLeftClickOpensThePopover) {
    AppDelegate& app = launch();
    waitUntilDocked();
    // The icon's place is taken once and reused for every click.
    const QRect icon = app.statusItem()->geometry();

    // Button 3 is a right click and opens the menu, not the popover.
    DesktopSession::click(icon.center(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.openMenu() && app.openMenu()->isVisible(); }, 5000));
    EXPECT_EQ(app.openMenu()->actions().front()->text(), QStringLiteral("Start Listening"));
    EXPECT_FALSE(app.popover()->isShown());
    DesktopSession::pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.openMenu(); }, 5000));

    // Button 1 is a left click; it opens the popover and leaves no menu open.
    DesktopSession::click(icon.center(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.popover()->isShown(); }, 5000));
    EXPECT_EQ(app.openMenu(), nullptr);
    // Its top edge hangs below the icon.
    EXPECT_GT(app.popover()->geometry().top(), icon.bottom());

    // The icon again closes it, and it stays closed.
    DesktopSession::click(icon.center(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.popover()->isShown(); }, 5000));
    QTest::qWait(500);
    EXPECT_FALSE(app.popover()->isShown());
    EXPECT_FALSE(app.navigation().isPopoverShown());
    // Once closed, the popover must no longer hold a spectrum subscription on the monitor.
    EXPECT_EQ(app.monitor().spectrumClients(), 0);
}

TEST_F(TrayClicks, TheMenuItemsDoWhatTheySay) {
    AppDelegate& app = launch();
    // Each lookup builds a fresh menu, so the items reflect the current state. The menu is queued
    // for deletion, and a missing item is recorded as a failure that returns null.
    const auto item = [&](const QString& text) -> QAction* {
        QMenu* menu = app.buildStatusMenu();
        menu->deleteLater();
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    };

    item(QStringLiteral("Start Listening"))->trigger();
    EXPECT_TRUE(app.monitor().status().isRunning());
    item(QStringLiteral("Pause until I resume"))->trigger();
    EXPECT_EQ(app.monitor().status(), MonitorStatus::stopped());
    EXPECT_TRUE(app.pause().isPaused());
    item(QStringLiteral("Start Listening"))->trigger();
    EXPECT_FALSE(app.pause().isPaused());
    // Ten minutes: the icon and the menu say until when.
    item(QStringLiteral("Pause for 10 minutes"))->trigger();
    EXPECT_EQ(app.monitor().status(), MonitorStatus::stopped());
    ASSERT_TRUE(app.pause().until());
    // The label shows the pause's end in local time, as hours and minutes.
    const QString until = QStringLiteral("Paused until ") + app.pause().until()->toLocalTime().toString("HH:mm");
    EXPECT_TRUE(item(until) && !item(until)->isEnabled());
    app.refreshStatusItem();
    EXPECT_EQ(app.statusItem()->lastStatusSymbol(), QStringLiteral("pause.circle"));
    // The tooltip may already hold the text or take it a moment later, so it is checked at once
    // and then waited for.
    EXPECT_TRUE(app.statusItem()->tooltip().contains(until) ||
                QTest::qWaitFor([&] { return app.statusItem()->tooltip().contains(until); }, 2000));
    // No timetable, no lesson to pause to the end of.
    std::unique_ptr<QMenu> menu(app.buildStatusMenu());
    // The fixture sets no timetable, so the lesson pause must not be offered.
    for (QAction* a : menu->actions()) EXPECT_NE(a->text(), QStringLiteral("Pause until the end of this lesson"));
    item(QStringLiteral("Start Listening"))->trigger();
    EXPECT_TRUE(app.monitor().status().isRunning());
    item(QStringLiteral("Pause until I resume"))->trigger();

    item(QStringLiteral("Show Overlay Now"))->trigger();
    EXPECT_TRUE(app.overlay()->isVisible());
    app.overlay()->hide(false);

    QAction* reminder = item(QStringLiteral("Toggle with Ctrl+Alt+Shift+Super+Q"));
    EXPECT_FALSE(reminder->isEnabled());
    EXPECT_EQ(item(QStringLiteral("Settings…"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_EQ(item(QStringLiteral("Quit HushNow"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    // This deletes the menus that the item helper queued for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace hushnow::test
