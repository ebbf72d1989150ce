// The global shortcut on a Wayland desktop: bound through a stand-in of the
// desktop portal's GlobalShortcuts on a private session bus, pressed through
// its Activated signal; with no portal (or a refusal) the X11 grab is the
// fallback, and no text then promises a shortcut that works everywhere.

#include "app/platform/PlatformTexts.h"
#include "app/platform/desktop/HotKey.h"
#include "app/platform/desktop/PortalGlobalShortcut.h"
#include "app/ui/panel/ListeningHeader.h"
#include "tests/desktop/BareDesktop.h"
#include "tests/shell/AppFixture.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace hushnow::test {
namespace {

[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new BareDesktop);

constexpr const char* desktopKeys = "Ctrl+Alt+Shift+Super+Q (set by the desktop)";
constexpr int waitMs = 30000;

struct PortalCase {
    const char* name;
    QStringList standIn;  // empty: no portal on the bus
    bool binds;
};

class PortalShortcut : public ::testing::TestWithParam<PortalCase> {
protected:
    void TearDown() override { standIn.stop(); }
    StandInDesktop standIn;
};

TEST_P(PortalShortcut, BindsWhereTheDesktopGrantsItAndFailsOtherwise) {
    const PortalCase& c = GetParam();
    if (!c.standIn.isEmpty()) {
        ASSERT_TRUE(standIn.start(c.standIn));
    }
    PortalGlobalShortcut shortcut(QStringLiteral("toggle-listening"), QStringLiteral("Start and pause listening"),
                                  QStringLiteral("CTRL+ALT+SHIFT+LOGO+q"));
    QSignalSpy bound(&shortcut, &PortalGlobalShortcut::bound);
    QSignalSpy failed(&shortcut, &PortalGlobalShortcut::failed);
    QSignalSpy activated(&shortcut, &PortalGlobalShortcut::activated);
    shortcut.bind();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bound.size() + failed.size() > 0; }, waitMs));
    EXPECT_EQ(shortcut.isBound(), c.binds);
    if (!c.binds) {
        EXPECT_EQ(bound.size(), 0);
        return;
    }
    EXPECT_EQ(bound.first().first().toString(), QString::fromLatin1(desktopKeys));
    ASSERT_TRUE(standIn.activate(QStringLiteral("toggle-listening")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.size() == 1; }, waitMs));
    // Another program's shortcut of another id is not ours.
    EXPECT_FALSE(standIn.activate(QStringLiteral("someone-else")));
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, PortalShortcut,
    ::testing::Values(PortalCase{"granted", {QStringLiteral("--shortcuts"), QStringLiteral("grant")}, true},
                      PortalCase{"refused", {QStringLiteral("--shortcuts"), QStringLiteral("refuse")}, false},
                      PortalCase{
                          "portalWithoutShortcuts", {QStringLiteral("--color-scheme"), QStringLiteral("1")}, false},
                      PortalCase{"noPortal", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The application as it starts in a Wayland session (XWayland underneath).
class AppOnWayland : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        qputenv("WAYLAND_DISPLAY", "wayland-hushnow-test");
    }
    void TearDown() override {
        AppFixture::TearDown();
        qunsetenv("WAYLAND_DISPLAY");
        standIn.stop();
        PlatformTexts::setShortcutReach(ShortcutReach::everywhere);
    }
    QStringList menuTexts() {
        std::unique_ptr<QMenu> menu(app().buildStatusMenu());
        QStringList texts;
        for (QAction* action : menu->actions()) texts << action->text();
        return texts;
    }
    StandInDesktop standIn;
};

TEST_F(AppOnWayland, BindsThroughThePortalAndToggles) {
    ASSERT_TRUE(standIn.start({QStringLiteral("--shortcuts"), QStringLiteral("grant")}));
    launch();
    // Nothing is promised until the desktop answers.
    ASSERT_TRUE(QTest::qWaitFor([this] { return settings().hotKeyRegistered(); }, waitMs));
    EXPECT_EQ(app().hotKey(), nullptr);  // no X11 grab beside the portal's
    EXPECT_EQ(PlatformTexts::shortcutReach(), ShortcutReach::everywhere);
    EXPECT_EQ(PlatformTexts::shortcut(), QString::fromLatin1(desktopKeys));
    EXPECT_TRUE(menuTexts().contains(QStringLiteral("Toggle with ") + desktopKeys));
    EXPECT_EQ(logLines().filter(QStringLiteral("launched. hotkey ") + desktopKeys + " registered=true").size(), 1);

    ASSERT_FALSE(app().monitor().status().isRunning());
    ASSERT_TRUE(standIn.activate(QStringLiteral("toggle-listening")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return app().monitor().status().isRunning(); }, waitMs));
    ASSERT_TRUE(standIn.activate(QStringLiteral("toggle-listening")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app().monitor().status().isRunning(); }, waitMs));
}

TEST_F(AppOnWayland, WithoutAPortalFallsBackToTheX11GrabAndSaysSoHonestly) {
    launch();
    ASSERT_TRUE(QTest::qWaitFor([] { return PlatformTexts::shortcutReach() != ShortcutReach::pending; }, waitMs));
    // The grab exists but fires only while a HushNow window is active.
    EXPECT_NE(app().hotKey(), nullptr);
    EXPECT_EQ(PlatformTexts::shortcutReach(), ShortcutReach::focusedWindowOnly);
    EXPECT_FALSE(settings().hotKeyRegistered());
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("registered=false")));
    EXPECT_TRUE(logLines().filter(QStringLiteral("works only while a HushNow window is active")).size() == 1);

    // No text offers keys that would not work from another program.
    EXPECT_TRUE(PlatformTexts::advertisedShortcut().isEmpty());
    app().refreshStatusItem();
    EXPECT_EQ(app().statusItem()->tooltip(), QStringLiteral("HushNow"));
    EXPECT_TRUE(menuTexts().contains(QStringLiteral("No global shortcut on this desktop")));
    EXPECT_EQ(ListeningHeader::statusLine(MonitorStatus::stopped(), false), QStringLiteral("Paused"));
    EXPECT_EQ(ListeningHeader::statusLine(MonitorStatus::running(), false), QStringLiteral("Listening"));
    EXPECT_EQ(ListeningHeader::statusLine(MonitorStatus::running(), true), QStringLiteral("Overlay showing"));
}

}  // namespace
}  // namespace hushnow::test
