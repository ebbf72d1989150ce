// A desktop whose tray starts late and later goes away (a panel that is slow
// at login, then restarted), at a scale factor of 2: Xvfb with trayer started
// and stopped by the test, nothing on the private session bus.

#include "tests/desktop/BareDesktop.h"
#include "tests/shell/AppFixture.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace hushnow::test {
namespace {

[[maybe_unused]] const auto* environment =
    ::testing::AddGlobalTestEnvironment(new BareDesktop([] { qputenv("QT_SCALE_FACTOR", "2"); }));

constexpr int waitMs = 30000;

class TrayComesAndGoes : public AppFixture {
protected:
    void TearDown() override {
        stopTray();
        AppFixture::TearDown();
    }
    void startTray() {
        tray_ = std::make_unique<QProcess>();
        tray_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tray_->setStandardOutputFile(QProcess::nullDevice());
        tray_->start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                      QStringLiteral("--height"), QStringLiteral("28")});
        ASSERT_TRUE(tray_->waitForStarted(waitMs));
    }
    void stopTray() {
        if (!tray_) return;
        tray_->terminate();
        if (!tray_->waitForFinished(5000)) tray_->kill();
        tray_->waitForFinished(5000);
        tray_.reset();
    }
    std::unique_ptr<QProcess> tray_;
};

TEST_F(TrayComesAndGoes, IconMovesIntoALateTrayAndTheWindowBecomesHomeWhenItGoes) {
    launch();
    EXPECT_FALSE(app().hasTray());
    // A tray that comes within the grace time: the icon moves in, no window pops up.
    startTray();
    ASSERT_TRUE(QTest::qWaitFor([this] { return app().hasTray(); }, waitMs));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app().statusItem()->geometry().isEmpty(); }, waitMs))
        << "the icon never docked";
    EXPECT_TRUE(app().mainWindow() == nullptr || !app().mainWindow()->isVisible());

    // The tray goes: after the grace time the window is HushNow's home.
    stopTray();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app().hasTray(); }, waitMs));
    ASSERT_TRUE(QTest::qWaitFor([this] { return app().mainWindow() && app().mainWindow()->isVisible(); },
                                AppDelegate::trayGraceMs + waitMs));
    EXPECT_EQ(logLines().filter(QStringLiteral("no system tray: showing the window instead")).size(), 1);

    // Closing the home of a listening program keeps it reachable...
    app().toggleMonitoring();
    app().mainWindow()->close();
    QTest::qWait(0);
    EXPECT_TRUE(app().mainWindow()->isVisible());
    EXPECT_TRUE(app().mainWindow()->isMinimized());
    EXPECT_EQ(quitRequests, 0);
    // ...and closing it when nothing listens ends the program.
    app().toggleMonitoring();
    app().mainWindow()->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return quitRequests == 1; }, waitMs));
}

TEST_F(TrayComesAndGoes, ReadoutIsDrawnAtTheScreensPixelRatio) {
    useInstantPeakDetector();
    settings().setShowLevelInMenuBar(true);
    startTray();
    launch();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app().statusItem()->geometry().isEmpty(); }, waitMs));
    app().toggleMonitoring();
    hear(-30, 0.5);
    // Where the icon sits is looked up on a timer of its own; once known,
    // the number is drawn again for that place at the next refresh. The tray
    // may still move or resize the icon after it first appears (a loaded
    // machine shows it), so the drawing is awaited for the place it has now.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            app().refreshStatusItem();
            const QRect place = app().statusItem()->geometry();
            const int side = std::min(place.width(), place.height());
            const QList<QSize> sizes = app().statusItem()->icon().availableSizes();
            return !app().statusItem()->shownNumber().isEmpty() && sizes.size() == 1 &&
                   sizes.front() == QSize(2 * side, 2 * side);
        },
        waitMs));
    const QRect square = app().statusItem()->geometry();
    const int side = std::min(square.width(), square.height());
    // Logical size from the tray, pixels at twice that.
    const QList<QSize> sizes = app().statusItem()->icon().availableSizes();
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_EQ(sizes.front(), QSize(2 * side, 2 * side));
    const QPixmap drawn = app().statusItem()->icon().pixmap(QSize(side, side), 2.0);
    EXPECT_EQ(drawn.devicePixelRatio(), 2.0);
}

}  // namespace
}  // namespace hushnow::test
