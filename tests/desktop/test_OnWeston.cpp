// HushNow in a Wayland session: Debian's weston, headless, with XWayland, and
// a private session bus without the desktop portal. The program picks XWayland
// by itself, the sign covers the screen, and the shortcut is reported as what
// it is there: one that works only while a HushNow window is active. The
// hushnow program, listening with its window as home (weston has no tray),
// ends at once on SIGTERM.

#include "app/overlay/OverlayWindow.h"
#include "app/platform/PlatformTexts.h"
#include "app/platform/desktop/DesktopSessionType.h"
#include "tests/desktop/PrivateSessionBus.h"
#include "tests/shell/AppFixture.h"
#include "tests/shell/ProgramHome.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace hushnow::test {
namespace {

// This is the upper bound for each wait in these tests; the wait for weston's X display has its
// own 60 s deadline.
constexpr int waitMs = 30000;
// Set once by the environment's SetUp from the variables weston's session provides, then checked
// by the first test.
QByteArray forcedPlatform;

class WestonSession : public ::testing::Environment {
public:
    // The steps build on each other: the runtime folder for weston, weston's output for DISPLAY,
    // both for the platform choice, and that choice before the QApplication exists.
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        // The runtime folder is made readable, writable and searchable by its owner only before
        // weston is told to use it.
        QFile::setPermissions(runtime_.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        weston_.setProcessChannelMode(QProcess::MergedChannels);
        // weston runs on its headless backend with XWayland, on a named socket, with no idle
        // timeout and a 1600×900 output.
        weston_.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--xwayland"),
                       QStringLiteral("--socket=wl-hushnow"), QStringLiteral("--idle-time=0"),
                       QStringLiteral("--width=1600"), QStringLiteral("--height=900")});
        ASSERT_TRUE(weston_.waitForStarted(waitMs)) << "weston did not start";
        // weston names the X display it serves once XWayland is ready for clients.
        const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        QByteArray output;
        QString display;
        const QDeadlineTimer deadline(60000);
        // Output is gathered across reads because the line may arrive in pieces; the loop stops on
        // a match, on the deadline, or when weston exits.
        while (display.isEmpty() && !deadline.hasExpired() && weston_.state() == QProcess::Running) {
            weston_.waitForReadyRead(1000);
            output += weston_.readAll();
            const auto match = listening.match(QString::fromLocal8Bit(output));
            // The capture keeps the colon, for example ":1", which is the form DISPLAY takes.
            if (match.hasMatch()) display = match.captured(1);
        }
        ASSERT_FALSE(display.isEmpty()) << "weston gave no X display:\n" << output.toStdString();
        qputenv("WAYLAND_DISPLAY", "wl-hushnow");
        qputenv("DISPLAY", display.toLocal8Bit());
        // With these two unset, platformToForce sees only WAYLAND_DISPLAY and DISPLAY, which by
        // the session rules gives "xcb".
        qunsetenv("QT_QPA_PLATFORM");
        qunsetenv("XDG_SESSION_TYPE");
        // The private session bus has no desktop portal on it, so the shortcut falls back to the
        // X11 grab.
        bus_ = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE(bus_->start()) << "dbus-daemon did not start";
        // As the program's main() does.
        forcedPlatform = DesktopSessionType::platformToForce(QProcessEnvironment::systemEnvironment());
        // This must happen before the QApplication below is built, because Qt picks its platform
        // then.
        if (!forcedPlatform.isEmpty()) qputenv("QT_QPA_PLATFORM", forcedPlatform);
        static int argc = 1;
        static char name[] = "desktop_weston_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        // Sign windows open and close during the tests, and closing the last of them must not quit
        // the application.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // Teardown runs in reverse order of SetUp: the application, connected to XWayland and the bus,
    // goes first.
    void TearDown() override {
        app_.reset();
        bus_.reset();
        weston_.terminate();
        // If weston does not end within 10 s it is killed, then waited for again so the process is
        // reaped.
        if (!weston_.waitForFinished(10000)) weston_.kill();
        weston_.waitForFinished(10000);
        qunsetenv("WAYLAND_DISPLAY");
    }

private:
    QTemporaryDir runtime_;
    QProcess weston_;
    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new WestonSession);

class OnWeston : public AppFixture {
protected:
    void TearDown() override {
        AppFixture::TearDown();
        // The shortcut reach is shared state, so it is put back for later tests.
        PlatformTexts::setShortcutReach(ShortcutReach::everywhere);
    }
};

TEST_F(OnWeston, RunsOnXWaylandWithAnHonestShortcutAndTheSignOverTheScreen) {
    EXPECT_EQ(forcedPlatform, QByteArray("xcb"));
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    launch();
    // The reach stays pending until the application decides; with no portal on the bus it settles
    // on the focused-window-only grab.
    ASSERT_TRUE(QTest::qWaitFor([] { return PlatformTexts::shortcutReach() != ShortcutReach::pending; }, waitMs));
    EXPECT_EQ(PlatformTexts::shortcutReach(), ShortcutReach::focusedWindowOnly);
    EXPECT_FALSE(settings().hotKeyRegistered());
    EXPECT_TRUE(PlatformTexts::advertisedShortcut().isEmpty());
    app().refreshStatusItem();
    // Nothing is advertised, so the tooltip is the bare name with no keys.
    EXPECT_EQ(app().statusItem()->tooltip(), QStringLiteral("HushNow"));

    app().flashOverlay();
    const std::vector<OverlayWindow*> windows = app().overlay()->windows();
    // One sign window for each screen Qt reports on weston.
    ASSERT_EQ(windows.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    for (OverlayWindow* window : windows) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, waitMs));
        EXPECT_EQ(window->geometry(), window->screen()->geometry());
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Both flags are required: the sign stays above other windows and lets input pass through
        // it.
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    }
    app().overlay()->hide(false);
}

TEST(ProgramOnWeston, EndsOnSigtermWhileListeningWithTheWindowAsItsHome) {
    ProgramHome home;
    const QString sound = home.dir.filePath(QStringLiteral("room.wav"));
    // sox writes 2 s of mono 48 kHz pink noise, which the program reads through --audio-file.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                 QStringLiteral("-c"), QStringLiteral("1"), sound, QStringLiteral("synth"),
                                 QStringLiteral("2"), QStringLiteral("pinknoise")}),
              0);
    QProcessEnvironment env = home.environment();
    // The session's own: Wayland, with XWayland for the program to pick.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(HUSHNOW_PROGRAM), {QStringLiteral("--listen"), QStringLiteral("--window"),
                                                QStringLiteral("--logcpu"), QStringLiteral("--audio-file"), sound});
    ASSERT_TRUE(app.waitForStarted(waitMs));
    // The log line shows the window visible and listening running; only after it does SIGTERM test
    // ending while listening.
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.log().contains("window=visible  status=running"); }, waitMs))
        << home.log().toStdString();
    // SIGTERM goes straight to the program's process id.
    ASSERT_EQ(::kill(static_cast<pid_t>(app.processId()), SIGTERM), 0);
    ASSERT_TRUE(app.waitForFinished(waitMs)) << "still running after SIGTERM";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // Ending on SIGTERM still writes the settings, recording that the program was listening.
    EXPECT_TRUE(home.settings().contains("\"app.isMonitoring\": true")) << home.settings().toStdString();
}

}  // namespace
}  // namespace hushnow::test
