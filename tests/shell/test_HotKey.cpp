// The global hot key on a private X server, pressed with xdotool as a user
// would, from outside the program.

#include "app/platform/desktop/HotKey.h"
#include "app/platform/desktop/VirtualKeys.h"
#include "app/platform/desktop/X11Keyboard.h"
#include "tests/shell/XvfbDisplay.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace hushnow {
namespace {

constexpr std::uint32_t shortcutModifiers = VirtualKeys::allModifiers;  // 0x1B00

// Set by X11Environment for the life of the program, and null outside SetUp and TearDown.
// OtherClient and the keyboard-map test connect to the display it names.
test::XvfbDisplay* xServer = nullptr;

// One X server and one application on it for the whole program.
class X11Environment : public ::testing::Environment {
public:
    // DISPLAY and QT_QPA_PLATFORM must be set before QGuiApplication is built, because Qt reads
    // them when it is constructed.
    void SetUp() override {
        server_ = std::make_unique<test::XvfbDisplay>();
        ASSERT_TRUE(server_->start()) << server_->error().toStdString();
        xServer = server_.get();
        qputenv("DISPLAY", server_->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // Static, because QGuiApplication keeps references to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "hotkey_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override {
        // The application goes first, so Qt closes its X connection while the server still exists.
        app_.reset();
        server_.reset();
        xServer = nullptr;
    }

private:
    std::unique_ptr<test::XvfbDisplay> server_;
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new X11Environment);

// xdotool runs as a separate client, so the keys reach the server the same way a user's keystrokes
// would.
void press(const QString& keys) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0) << keys.toStdString();
}

struct PressCounter {
    int count = 0;
    bool onMainThread = true;
    HotKey::Handler handler() {
        return [this] {
            ++count;
            // Stays false once any call arrives off the application thread.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        };
    }
};

// Another X client, as another program holding shortcuts would be.
class OtherClient {
public:
    // xcb_connect always returns a connection object; a failure is reported by connected() rather
    // than by a null pointer.
    OtherClient() : connection_(xcb_connect(xServer->display().toLocal8Bit().constData(), nullptr)) {}
    ~OtherClient() { xcb_disconnect(connection_); }

    bool connected() const { return !xcb_connection_has_error(connection_); }

    // Grabs Q with Ctrl+Alt+Shift+Super plus `extra`; whether the server agreed.
    bool grabShortcut(std::uint16_t extra) {
        const X11Keyboard keyboard(connection_);
        const X11ModifierMasks masks = keyboard.modifierMasks();
        // Alt and Super are taken from this server's modifier map, because their mask bits depend
        // on the keyboard.
        const auto mods =
            static_cast<std::uint16_t>(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | masks.alt | masks.super | extra);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        bool granted = true;
        // Every key code that carries Q is grabbed. A refusal on any one of them makes the result
        // false, while the grabs that succeeded stay held until disconnect.
        for (const xcb_keycode_t code : keyboard.keycodes(XK_q)) {
            const auto cookie =
                xcb_grab_key_checked(connection_, 0, root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                granted = false;
                std::free(error);
            }
        }
        return granted;
    }

private:
    xcb_connection_t* connection_;
};

TEST(HotKey, PressingTheShortcutCallsTheHandlerOncePerPressOnTheMainThread) {
    PressCounter presses;
    auto hotKey = HotKey::create(VirtualKeys::keyQ, shortcutModifiers, presses.handler());
    ASSERT_NE(hotKey, nullptr);

    // Near misses first: none of them is the shortcut, and the events arrive
    // in order, so the count after the real press shows they were ignored.
    press(QStringLiteral("ctrl+alt+shift+q"));
    press(QStringLiteral("ctrl+alt+super+q"));
    press(QStringLiteral("ctrl+alt+shift+super+w"));
    press(QStringLiteral("ctrl+alt+shift+super+q"));
    // Waiting for at least one press and then checking for exactly two, 100 ms after the second,
    // also catches a near miss counted late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses.count >= 1; }, 5000));
    press(QStringLiteral("ctrl+alt+shift+super+q"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses.count >= 2; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(presses.count, 2);
    EXPECT_TRUE(presses.onMainThread);
}

TEST(HotKey, WorksWithCapsLockOrNumLockOn) {
    // The lock is turned on and off around each run, so the next run and the next test start with
    // the lock off.
    for (const char* lock : {"Caps_Lock", "Num_Lock"}) {
        SCOPED_TRACE(lock);
        PressCounter presses;
        auto hotKey = HotKey::create(VirtualKeys::keyQ, shortcutModifiers, presses.handler());
        ASSERT_NE(hotKey, nullptr);
        press(QString::fromLatin1(lock));  // on
        press(QStringLiteral("ctrl+alt+shift+super+q"));
        // The result is stored before the lock is turned off, so the lock is restored even when
        // the handler was not called.
        const bool called = QTest::qWaitFor([&] { return presses.count == 1; }, 5000);
        press(QString::fromLatin1(lock));  // off again
        EXPECT_TRUE(called);
    }
}

TEST(HotKey, ASecondRegistrationOfTheSameShortcutFailsWhileTheFirstHoldsIt) {
    PressCounter first, second;
    auto hotKey = HotKey::create(VirtualKeys::keyQ, shortcutModifiers, first.handler());
    ASSERT_NE(hotKey, nullptr);
    // A second registration of the same shortcut returns null while the first still holds it.
    EXPECT_EQ(HotKey::create(VirtualKeys::keyQ, shortcutModifiers, second.handler()), nullptr);

    // The failed attempt took nothing from the first.
    press(QStringLiteral("ctrl+alt+shift+super+q"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.count == 1; }, 5000));
    EXPECT_EQ(second.count, 0);

    // Destroying the first HotKey releases its grab, so the same shortcut can be registered again.
    hotKey.reset();
    auto again = HotKey::create(VirtualKeys::keyQ, shortcutModifiers, second.handler());
    ASSERT_NE(again, nullptr);
    press(QStringLiteral("ctrl+alt+shift+super+q"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.count == 1; }, 5000));
    // The first handler stays at one, so the released registration no longer receives presses.
    EXPECT_EQ(first.count, 1);
}

TEST(HotKey, FailsWhenAnotherProgramHoldsTheShortcutAndLeavesNoGrabBehind) {
    OtherClient other;
    ASSERT_TRUE(other.connected());
    // The other program holds only the Caps Lock variant: our plain grab
    // succeeds before the refusal, and must be given back.
    ASSERT_TRUE(other.grabShortcut(XCB_MOD_MASK_LOCK));
    PressCounter presses;
    EXPECT_EQ(HotKey::create(VirtualKeys::keyQ, shortcutModifiers, presses.handler()), nullptr);
    // The other client can grab the plain variant only if the failed registration released its own
    // grab.
    EXPECT_TRUE(other.grabShortcut(0)) << "the failed registration kept a grab";
}

TEST(HotKey, RegistersAgainOnceTheOtherProgramLetsGo) {
    PressCounter presses;
    {
        OtherClient other;
        ASSERT_TRUE(other.grabShortcut(0));
        EXPECT_EQ(HotKey::create(VirtualKeys::keyQ, shortcutModifiers, presses.handler()), nullptr);
    }
    // The server lets go of a departed client's grabs when it notices the
    // client has gone, which is not ordered with our requests.
    std::unique_ptr<HotKey> hotKey;
    // create is retried until it succeeds or five seconds pass, since the grab disappears at an
    // unknown moment.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hotKey = HotKey::create(VirtualKeys::keyQ, shortcutModifiers, presses.handler());
            return hotKey != nullptr;
        },
        5000));
    press(QStringLiteral("ctrl+alt+shift+super+q"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses.count == 1; }, 5000));
}

TEST(HotKey, EachShortcutCallsOnlyItsOwnHandlerAndStopsWhenDestroyed) {
    PressCounter q, w;
    auto hotKeyQ = HotKey::create(VirtualKeys::keyQ, shortcutModifiers, q.handler());
    // A second shortcut with Ctrl and Alt only, which the test presses as ctrl+alt+w.
    auto hotKeyW = HotKey::create(0x0D, VirtualKeys::control | VirtualKeys::option, w.handler());
    ASSERT_NE(hotKeyQ, nullptr);
    ASSERT_NE(hotKeyW, nullptr);
    // Separate registrations get separate ids.
    EXPECT_NE(hotKeyQ->id(), hotKeyW->id());

    press(QStringLiteral("ctrl+alt+w"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.count == 1; }, 5000));
    EXPECT_EQ(q.count, 0);

    hotKeyQ.reset();
    press(QStringLiteral("ctrl+alt+shift+super+q"));  // nobody's now
    // The W press follows the dead Q press in order, so once w reaches two, any Q call would
    // already have been counted.
    press(QStringLiteral("ctrl+alt+w"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.count == 2; }, 5000));
    EXPECT_EQ(q.count, 0);
}

TEST(HotKey, KeysAndModifiersWithoutACounterpartAreRefused) {
    PressCounter presses;
    EXPECT_EQ(HotKey::create(0x7F, shortcutModifiers, presses.handler()), nullptr);  // no such key here
    EXPECT_EQ(HotKey::create(VirtualKeys::keyQ, shortcutModifiers | 0x1, presses.handler()), nullptr);
}

// The rows of the keyboard map for two key codes swapped, as a layout switch
// moves keys; swapping again restores them.
void swapKeys(xcb_connection_t* connection, xcb_keycode_t a, xcb_keycode_t b) {
    // Reads one row of the keyboard map for each of the two key codes.
    auto* reply = xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, a, 1), nullptr);
    auto* other = xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, b, 1), nullptr);
    ASSERT_TRUE(reply && other);
    const int perCode = reply->keysyms_per_keycode;
    ASSERT_EQ(perCode, other->keysyms_per_keycode);
    const std::vector<xcb_keysym_t> rowA(xcb_get_keyboard_mapping_keysyms(reply),
                                         xcb_get_keyboard_mapping_keysyms(reply) + perCode);
    const std::vector<xcb_keysym_t> rowB(xcb_get_keyboard_mapping_keysyms(other),
                                         xcb_get_keyboard_mapping_keysyms(other) + perCode);
    std::free(reply);
    std::free(other);
    // Each key code is written with the other's row, which swaps where the keys sit.
    xcb_change_keyboard_mapping(connection, 1, a, static_cast<std::uint8_t>(perCode), rowB.data());
    xcb_change_keyboard_mapping(connection, 1, b, static_cast<std::uint8_t>(perCode), rowA.data());
    // A round trip through get_input_focus makes sure the server has handled both changes before
    // the function returns.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

TEST(HotKey, FollowsTheKeyWhenTheKeyboardMapChanges) {
    xcb_connection_t* other = xcb_connect(xServer->display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_keycode_t q = 0;
    xcb_keycode_t a = 0;
    {
        const X11Keyboard keyboard(other);
        ASSERT_FALSE(keyboard.keycodes(XK_q).empty());
        ASSERT_FALSE(keyboard.keycodes(XK_a).empty());
        q = keyboard.keycodes(XK_q).front();
        a = keyboard.keycodes(XK_a).front();
    }
    PressCounter presses;
    auto hotKey = HotKey::create(VirtualKeys::keyQ, shortcutModifiers, presses.handler());
    ASSERT_NE(hotKey, nullptr);
    // Q now sits where A was; xdotool types it on its new key code.
    swapKeys(other, q, a);
    // The mapping notice reaches the HotKey asynchronously. Every attempt presses again and waits
    // up to a second, for at most 30 s in all.
    const bool followed = QTest::qWaitFor(
        [&] {
            press(QStringLiteral("ctrl+alt+shift+super+q"));
            return QTest::qWaitFor([&] { return presses.count > 0; }, 1000);
        },
        30000);
    // The map is restored before the result is checked, so the later tests run on the usual
    // layout.
    swapKeys(other, q, a);
    xcb_disconnect(other);
    EXPECT_TRUE(followed) << "the shortcut stayed on the old key";
}

TEST(HotKey, ALostReleaseDoesNotLeaveTheKeyDead) {
    PressCounter presses;
    auto hotKey = HotKey::create(VirtualKeys::keyQ, shortcutModifiers, presses.handler());
    ASSERT_NE(hotKey, nullptr);
    // keydown sends only the press; its release comes later, after the keyboard grab has been
    // dropped.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("keydown"), QStringLiteral("ctrl+alt+shift+super+q")}),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses.count == 1; }, 10000));
    // A popup closing ungrabs the keyboard: the release goes elsewhere.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    // The keyboard is ungrabbed on the application's own X connection, so the key releases that
    // follow are not delivered to it.
    xcb_ungrab_keyboard(x11->connection(), XCB_CURRENT_TIME);
    xcb_flush(x11->connection());
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("q")}), 0);
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl+alt+shift+super")}),
        0);
    // Longer than key repeat ever waits: the next press is a new one.
    QTest::qWait(static_cast<int>(2 * HotKey::repeatWindowMs));
    press(QStringLiteral("ctrl+alt+shift+super+q"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses.count == 2; }, 10000));
}

}  // namespace
}  // namespace hushnow
