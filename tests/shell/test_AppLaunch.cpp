// The launch sequence, the command line and quitting, on the test desktop.
#include "app/overlay/OverlayController.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Popover.h"
#include "app/shell/StatusItem.h"
#include "app/ui/navigation/AppNavigation.h"
#include "tests/shell/AppFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

namespace hushnow::test {
namespace {

using AppLaunch = AppFixture;

// The windows on screen, leaving out the tray's own icon window.
QStringList visibleWindows() {
    // Class names rather than pointers, so a failing comparison prints which windows were on
    // screen.
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") != 0)
            names << QString::fromLatin1(w->metaObject()->className());
    return names;
}

TEST_F(AppLaunch, StartsInTheTrayAloneWithEverythingWired) {
    AppDelegate& app = launch();

    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::accessory);
    EXPECT_EQ(app.monitor().output(), &app.output());
    ASSERT_NE(app.overlay(), nullptr);
    EXPECT_FALSE(app.overlay()->isVisible());
    EXPECT_NE(app.hotKey(), nullptr);
    EXPECT_TRUE(settings().hotKeyRegistered());
    ASSERT_NE(app.statusItem(), nullptr);
    EXPECT_TRUE(app.statusItem()->trayIcon().isVisible());
    EXPECT_TRUE(app.statusItem()->isReadoutTimerActive());
    EXPECT_EQ(app.statusItem()->lastStatusSymbol(), QStringLiteral("ear"));
    ASSERT_NE(app.popover(), nullptr);
    EXPECT_FALSE(app.popover()->isShown());
    EXPECT_EQ(app.mainWindow(), nullptr);
    EXPECT_FALSE(app.isCpuTimerActive());
    EXPECT_EQ(app.monitor().status(), MonitorStatus::stopped());

    // filter keeps the lines that contain the text, and size 1 demands exactly one of them; on
    // failure the whole log is printed.
    EXPECT_TRUE(logLines().filter(QStringLiteral("  launched. hotkey Ctrl+Alt+Shift+Super+Q registered=true")).size() ==
                1)
        << logLines().join(QLatin1Char('\n')).toStdString();
    // Nothing but the tray icon, also a while later (this is not the first launch).
    QTest::qWait(AppDelegate::firstLaunchPopoverDelayMs + 300);
    EXPECT_EQ(visibleWindows(), QStringList());
    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::accessory);
}

struct ListeningCase {
    bool wasListening;
    bool listenSwitch;
    bool listens;
};

// GoogleTest uses this to name a parameter in its output; {true, true, true} prints as
// "wasListening --listen".
void PrintTo(const ListeningCase& c, std::ostream* os) {
    *os << (c.wasListening ? "wasListening" : "wasNotListening") << (c.listenSwitch ? " --listen" : "");
}

class ListeningAtLaunch : public AppFixture, public ::testing::WithParamInterface<ListeningCase> {};

TEST_P(ListeningAtLaunch, ResumesWhatTheLastRunDidOrWhatTheSwitchSays) {
    const ListeningCase c = GetParam();
    settings().setIsMonitoring(c.wasListening);
    LaunchOptions options;
    options.listen = c.listenSwitch;
    AppDelegate& app = launch(options);
    EXPECT_EQ(app.monitor().status().isRunning(), c.listens);
    EXPECT_EQ(capture.running, c.listens);
}

// Listening at launch is the last run's state OR the switch, so only {false, false} starts
// stopped.
INSTANTIATE_TEST_SUITE_P(Cases, ListeningAtLaunch,
                         ::testing::Values(ListeningCase{false, false, false}, ListeningCase{false, true, true},
                                           ListeningCase{true, false, true}, ListeningCase{true, true, true}));

TEST_F(AppLaunch, TheVeryFirstLaunchOpensThePopoverByItselfAfterASecond) {
    // With the flag removed, this launch counts as the first one.
    settings().preferences().remove(AppDelegate::launchedBeforeKey);
    AppDelegate& app = launch();
    // Remembered at once, so a crash in the first second does not repeat it.
    EXPECT_EQ(settings().preferences().flag(AppDelegate::launchedBeforeKey), true);
    EXPECT_FALSE(app.popover()->isShown());

    // The popover opens after AppDelegate::firstLaunchPopoverDelayMs; five seconds leaves room for
    // a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.popover()->isShown(); }, 5000));
    EXPECT_TRUE(app.navigation().isPopoverShown());
    // The shown popover is the one spectrum client, so the spectrum is being computed for it.
    EXPECT_EQ(app.monitor().spectrumClients(), 1);
    EXPECT_TRUE(app.monitor().spectrum().isEnabled());

    // The second launch stays in the tray.
    AppDelegate& again = launch();
    QTest::qWait(AppDelegate::firstLaunchPopoverDelayMs + 500);
    EXPECT_FALSE(again.popover()->isShown());
    EXPECT_EQ(again.monitor().spectrumClients(), 0);
}

TEST_F(AppLaunch, TheLaunchAtLoginSettingMirrorsTheAutostartEntry) {
    settings().setLaunchAtLogin(true);
    launch();
    EXPECT_FALSE(settings().launchAtLogin());  // no entry

    // set returns an optional error; an empty optional means the autostart entry was written.
    ASSERT_FALSE(LaunchAtLogin().set(true).has_value());
    launch();
    EXPECT_TRUE(settings().launchAtLogin());
}

struct DelayedWindowCase {
    const char* name;
    bool scope;
    bool window;
};

void PrintTo(const DelayedWindowCase& c, std::ostream* os) { *os << c.name; }

class DelayedMainWindow : public AppFixture, public ::testing::WithParamInterface<DelayedWindowCase> {};

TEST_P(DelayedMainWindow, OpensOnHomeShortlyAfterLaunch) {
    LaunchOptions options;
    options.scope = GetParam().scope;
    options.window = GetParam().window;
    AppDelegate& app = launch(options);
    // Moving to Train before the window opens proves the delayed opening switches back to Home.
    app.navigation().setSelectedTab(MainTab::train);
    EXPECT_EQ(app.mainWindow(), nullptr);  // not yet

    ASSERT_TRUE(QTest::qWaitFor([&] { return app.mainWindow() && app.mainWindow()->isVisible(); }, 5000));
    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::regular);
    EXPECT_EQ(app.navigation().selectedTab(), MainTab::home);
}

// The generator names each case after its name field, for example
// "Switches/DelayedMainWindow.OpensOnHomeShortlyAfterLaunch/scope".
INSTANTIATE_TEST_SUITE_P(Switches, DelayedMainWindow,
                         ::testing::Values(DelayedWindowCase{"scope", true, false},
                                           DelayedWindowCase{"window", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppLaunch, TheTestToneSwitchPlaysTheToneASecondAfterLaunch) {
    LaunchOptions options;
    options.testTone = true;
    AppDelegate& app = launch(options);
    EXPECT_FALSE(app.output().isAuditioning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.output().isAuditioning(); }, 5000));
    EXPECT_TRUE(playback.running);
    EXPECT_GT(app.output().targetAmplitude(), 0);
}

TEST_F(AppLaunch, TheCpuSwitchWritesTheStateOfTheAudioPathEverySecond) {
    LaunchOptions options;
    options.logCpu = true;
    AppDelegate& app = launch(options);
    EXPECT_TRUE(app.isCpuTimerActive());
    const auto cpuLines = [&] {
        // Matches lines such as "  cpu 3.5%  ", with exactly one digit after the point.
        return logLines().filter(QRegularExpression(QStringLiteral("  cpu [0-9]+\\.[0-9]%  ")));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cpuLines().isEmpty(); }, 5000));
    // Nothing is listening and no window is open yet, so each audio figure is zero and the window
    // counts as occluded.
    EXPECT_TRUE(cpuLines().front().endsWith(
        QStringLiteral("tab=home  window=occluded  status=stopped  buffer=0  callbacks/s=0  channels=0")))
        << cpuLines().front().toStdString();

    // Listening, with the window open on Settings.
    app.monitor().start();
    hear(-30);
    app.showMain(MainTab::settings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.mainWindow()->isVisible(); }, 5000));
    // cpuLogLine is called directly instead of waiting for the next tick, so the line shows the
    // state that was just set.
    const QString line = QString::fromStdString(app.cpuLogLine());
    EXPECT_TRUE(line.contains(QStringLiteral("tab=settings  window=visible  status=running  buffer=512")))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("channels=2"))) << line.toStdString();
}

TEST_F(AppLaunch, QuittingStopsTheToneTheOutputAndListeningButListeningResumesNextTime) {
    settings().setIsMonitoring(true);
    AppDelegate& app = launch();
    ASSERT_TRUE(app.monitor().status().isRunning());
    app.output().testTone();
    ASSERT_TRUE(app.output().isAuditioning());
    ASSERT_TRUE(playback.running);

    // After quit, each piece of the audio path is checked: capture, the tone, the amplitude,
    // playback and the output itself.
    quit();
    EXPECT_EQ(app.monitor().status(), MonitorStatus::stopped());
    EXPECT_FALSE(capture.running);
    EXPECT_FALSE(app.output().isAuditioning());
    EXPECT_EQ(app.output().targetAmplitude(), 0);
    EXPECT_FALSE(playback.running);
    EXPECT_FALSE(app.output().isStarted());
    // Quitting is not pausing.
    EXPECT_TRUE(settings().isMonitoring());

    // A new launch reads the isMonitoring flag that quitting left set, so listening resumes.
    AppDelegate& next = launch();
    EXPECT_TRUE(next.monitor().status().isRunning());
}

TEST_F(AppLaunch, QuitFromThePopoverAndTheMenusEndsTheEventLoop) {
    AppDelegate& app = launch();
    waitUntilDocked();
    app.togglePopover();
    ASSERT_TRUE(app.popover()->isShown());
    auto* panel = app.popover()->content();
    ASSERT_NE(panel, nullptr);
    const auto buttons = panel->findChildren<QAbstractButton*>();
    // The Quit button is found by its accessible name, so the test does not depend on the panel's
    // layout.
    const auto quitButton = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* b) {
        return b->accessibleName() == QStringLiteral("Quit HushNow");
    });
    ASSERT_NE(quitButton, buttons.end());
    (*quitButton)->click();
    // quitRequests counts the requests, so the same test can go on to the menu.
    EXPECT_EQ(quitRequests, 1);

    QMenu* menu = app.buildStatusMenu();
    const auto actions = menu->actions();
    // The menu's last action is triggered first, and its text is checked afterwards to confirm it
    // was Quit.
    actions.back()->trigger();
    EXPECT_EQ(actions.back()->text(), QStringLiteral("Quit HushNow"));
    EXPECT_EQ(quitRequests, 2);
    // buildStatusMenu hands the menu to the caller, who deletes it.
    delete menu;
}

}  // namespace
}  // namespace hushnow::test
