/*
 * Provides the headless X desktop that shell tests run on. start launches Xvfb at the session's
 * screen size and points DISPLAY and Qt's xcb platform at it. It then starts trayer as the system
 * tray, creates the one QApplication and waits up to 10 s for a tray to appear. stop takes these
 * down in reverse order. A global gtest environment, registered when the program loads, calls
 * start before any test and stop after all of them. pressKeys and click send input through xdotool
 * and fail the test when it exits nonzero.
 */
#include "tests/shell/DesktopSession.h"

#include <QApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

namespace hushnow::test {

// Static, so the server, tray and application are shared by every test in the program.
std::unique_ptr<XvfbDisplay> DesktopSession::server_;
std::unique_ptr<QProcess> DesktopSession::tray_;
std::unique_ptr<QApplication> DesktopSession::app_;

void DesktopSession::start() {
    server_ = std::make_unique<XvfbDisplay>();
    ASSERT_TRUE(server_->start(QStringLiteral("%1x%2x24").arg(screenWidth).arg(screenHeight)))
        << server_->error().toStdString();
    // Set before the QApplication exists, because Qt reads the display and platform when it is
    // constructed.
    qputenv("DISPLAY", server_->display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The session bus would offer a tray of its own kind; this desktop's tray is trayer.
    qputenv("DBUS_SESSION_BUS_ADDRESS", noSessionBus().toLocal8Bit());

    tray_ = std::make_unique<QProcess>();
    tray_->setProgram(QStringLiteral("trayer"));
    tray_->setArguments({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                         QStringLiteral("--height"), QStringLiteral("28"),
                         // A light panel, as many desktops have.
                         QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--alpha"),
                         QStringLiteral("0"), QStringLiteral("--tint"), QStringLiteral("0xe8e8e8")});
    tray_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // trayer's output is discarded, while its errors still reach the test log.
    tray_->setStandardOutputFile(QProcess::nullDevice());
    tray_->start();
    ASSERT_TRUE(tray_->waitForStarted()) << "trayer did not start";

    // QApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "hushnow-shell-tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    // Tests open and close windows, and closing the last one must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
        << "no system tray on " << server_->display().toStdString();
}

void DesktopSession::stop() {
    // The application goes first, while its display and tray still exist.
    app_.reset();
    if (tray_) {
        // trayer is asked to stop and gets 3 s before it is killed.
        tray_->terminate();
        if (!tray_->waitForFinished(3000)) tray_->kill();
        tray_->waitForFinished(1000);
        tray_.reset();
    }
    server_.reset();
}

// Empty until start has made the server.
QString DesktopSession::display() { return server_ ? server_->display() : QString(); }

void DesktopSession::pressKeys(const QString& keys) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0) << keys.toStdString();
}

// `button` is the X button number xdotool clicks, where 1 is the left button.
void DesktopSession::click(const QPoint& at, int button) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                 QStringLiteral("click"), QString::number(button)}),
              0);
}

}  // namespace hushnow::test

namespace {

class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override { hushnow::test::DesktopSession::start(); }
    void TearDown() override { hushnow::test::DesktopSession::stop(); }
};

// Every program that links the session runs on its desktop.
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

}  // namespace
