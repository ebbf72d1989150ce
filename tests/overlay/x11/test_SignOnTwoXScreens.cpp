// The sign on an X server with two screens (a laptop's panel and a
// projector, as Xvfb makes them): its windows go on the X screens asked for,
// each covering its screen, and a chosen screen that is not there falls back
// to every screen. Xvfb calls the output of each of its screens "screen", so
// one of them cannot be chosen by name here; the offscreen platform's named
// screens test that.

#include "app/overlay/OverlayController.h"
#include "app/overlay/OverlayWindow.h"
#include "app/overlay/ScreenChoice.h"
#include "app/settings/Settings.h"
#include "tests/shell/XvfbDisplay.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace hushnow {
namespace {

const QStringList xScreens{QStringLiteral("1440x900x24"), QStringLiteral("1920x1080x24")};

class TwoScreenEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<test::XvfbDisplay>();
        ASSERT_TRUE(server_->start(xScreens)) << server_->error().toStdString();
        qputenv("DISPLAY", server_->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "overlay_x11_screens_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        app_.reset();
        server_.reset();
    }

private:
    std::unique_ptr<test::XvfbDisplay> server_;
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new TwoScreenEnvironment);

class SilentChime final : public Chime {
public:
    bool play() override { return false; }
};

// The size of the X screen whose root holds the window, as the server has it.
QSize xScreenOf(const QWidget& window) {
    auto* connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    QSize size;
    if (auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr)) {
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
            if (it.data->root == tree->root) size = QSize(it.data->width_in_pixels, it.data->height_in_pixels);
        std::free(tree);
    }
    return size;
}

class SignOnTwoXScreens : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(QGuiApplication::screens().size(), 2); }

    // The X screens the sign's windows are on, once they are mapped.
    std::vector<QSize> shownOn() {
        controller.show();
        std::vector<QSize> sizes;
        for (OverlayWindow* window : controller.windows()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            EXPECT_EQ(window->geometry(), window->targetScreen()->geometry());
            sizes.push_back(xScreenOf(*window));
        }
        controller.hide(false);
        return sizes;
    }

    QTemporaryDir folder;
    Settings settings{folder.filePath(QStringLiteral("settings.json"))};
    OverlayController controller{settings, OverlaySource{[] { return LevelSnapshot{}; }, [] { return false; }},
                                 std::make_unique<SilentChime>()};
};

TEST_F(SignOnTwoXScreens, GoesWhereAskedAndEverywhereWhenTheChoiceIsNotThere) {
    const QSize laptop(1440, 900), projector(1920, 1080);
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), laptop);
    const QString unplugged = ScreenIdentity{QStringLiteral("HDMI-9"), QStringLiteral("EPSON EB-X41")}.stored();

    struct Case {
        const char* what;
        bool everyScreen;
        QString chosen;
        std::vector<QSize> expected;
    };
    const Case cases[] = {
        {"every screen", true, {}, {laptop, projector}},
        {"the main screen alone", false, {}, {laptop}},
        {"a projector that is not plugged in", false, unplugged, {laptop, projector}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.setOverlayOnAllScreens(c.everyScreen);
        settings.setOverlayScreens(c.chosen);
        EXPECT_EQ(shownOn(), c.expected);
    }
}

}  // namespace
}  // namespace hushnow
