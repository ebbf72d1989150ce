// The sign's windows on a real X server (a private Xvfb without a window
// manager or compositor): clicks go through them, they never take the
// keyboard, and they stay above windows mapped after them.

#include "app/overlay/OverlayController.h"
#include "app/overlay/OverlayWindow.h"
#include "app/settings/Settings.h"
#include "tests/shell/XvfbDisplay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace hushnow {
namespace {

// Starts one Xvfb server and one QApplication on it for the whole test program, before any test
// runs. DISPLAY and QT_QPA_PLATFORM are set first because the QApplication picks its platform and
// display when it is constructed.
class X11Environment : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<test::XvfbDisplay>();
        ASSERT_TRUE(server_->start(QStringLiteral("1280x800x24"))) << server_->error().toStdString();
        qputenv("DISPLAY", server_->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // These are static because QApplication keeps references to argc and argv for as long as
        // it lives, which is long after SetUp returns.
        static int argc = 1;
        static char name[] = "overlay_x11_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        // The application goes before the server it is connected to.
        app_.reset();
        server_.reset();
    }

private:
    std::unique_ptr<test::XvfbDisplay> server_;
    std::unique_ptr<QApplication> app_;
};

// googletest takes ownership of the environment and runs it; the pointer is kept only so that the
// call happens at static initialisation.
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new X11Environment);

// Its play does nothing and returns false, so the controller under test makes no sound.
class SilentChime final : public Chime {
public:
    bool play() override { return false; }
};

// An ordinary application window that counts the clicks it gets.
class ClickTarget : public QWidget {
public:
    // Counts every press the widget gets, whatever the button.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// The X server's stacking order of the root's children, bottom first.
std::vector<xcb_window_t> stackingOrder() {
    // Uses Qt's own xcb connection, so the query sees the same server the widgets are on.
    auto* connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // The server is started with one screen, so the first root in the setup is the only one.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::vector<xcb_window_t> order;
    // QueryTree lists the root's children from the bottom of the stack to the top. If the reply
    // fails, the order is empty. The reply is allocated for the caller and freed with free.
    if (auto* reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(reply);
        order.assign(children, children + xcb_query_tree_children_length(reply));
        std::free(reply);
    }
    return order;
}

// True only when both windows are direct children of the root and upper comes later in the
// bottom-first list. With no window manager to frame them, top-level windows are those children.
bool isAbove(xcb_window_t upper, xcb_window_t lower) {
    const auto order = stackingOrder();
    const auto u = std::find(order.begin(), order.end(), upper);
    const auto l = std::find(order.begin(), order.end(), lower);
    return u != order.end() && l != order.end() && u > l;
}

// The window the X server gives the keyboard to, or 0 if the request fails.
xcb_window_t inputFocus() {
    auto* connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_window_t focus = 0;
    if (auto* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)) {
        focus = reply->focus;
        std::free(reply);
    }
    return focus;
}

// Before each test the click target covers the whole screen and is active, so the sign is shown
// over it and focus starts from a known place.
class OverlayOnX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        target.setGeometry(0, 0, 1280, 800);
        target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
        target.windowHandle()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&target));
    }

    // Must be declared before settings: members are built in order, and the settings file's path
    // comes from this folder.
    QTemporaryDir folder;
    Settings settings{folder.filePath(QStringLiteral("settings.json"))};
    OverlayController controller{settings, OverlaySource{[] { return LevelSnapshot{}; }, [] { return true; }},
                                 std::make_unique<SilentChime>()};
    ClickTarget target;
};

TEST_F(OverlayOnX11Test, ClicksGoThroughTheSignAndTheKeyboardStaysWhereItWas) {
    controller.show();
    // One window, because the server has one screen.
    ASSERT_EQ(controller.windows().size(), 1u);
    OverlayWindow* sign = controller.windows()[0];
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sign));
    // A precondition: if the sign were not above the target, a click reaching the target would
    // prove nothing.
    ASSERT_TRUE(isAbove(static_cast<xcb_window_t>(sign->winId()), static_cast<xcb_window_t>(target.winId())));

    // xdotool clicks through the X server at the screen's centre, where the sign and the target
    // overlap. QTest's mouse functions would hand the event straight to a widget and skip the
    // server's choice of window.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("400"),
                                 QStringLiteral("click"), QStringLiteral("1")}),
              0);
    // Exactly one press: the click fell through the sign to the window beneath.
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.presses == 1; }, 5000));

    // The focus is checked both as Qt sees it and as the X server sees it.
    EXPECT_EQ(QGuiApplication::focusWindow(), target.windowHandle());
    EXPECT_NE(inputFocus(), static_cast<xcb_window_t>(sign->winId()));
}

TEST_F(OverlayOnX11Test, TheSignGoesBackAboveAWindowMappedAfterIt) {
    controller.show();
    OverlayWindow* sign = controller.windows()[0];
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sign));

    // The X server stacks a newly created window on top of its siblings, so this window starts
    // above the sign.
    QWidget later;
    later.setGeometry(100, 100, 400, 300);
    later.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
    // Polls for up to 5 s until the sign has been raised back over the later window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return isAbove(static_cast<xcb_window_t>(sign->winId()), static_cast<xcb_window_t>(later.winId())); },
        5000));
}

}  // namespace
}  // namespace hushnow
