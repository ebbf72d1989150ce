// The notification when the sign goes up, to a stand-in of the desktop's
// notification service on the test's private session bus, and the same
// bus's interface for other programs, read in the process as a dashboard
// would.

#include "app/shell/BusInterface.h"
#include "app/shell/SignNotifier.h"
#include "tests/desktop/BareDesktop.h"
#include "tests/shell/AppFixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace hushnow::test {
namespace {

[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new BareDesktop);

constexpr int waitMs = 10000;

// org.freedesktop.Notifications as a desktop offers it, keeping what it is asked.
class StandInNotifications : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Only calls on the Notifications interface are taken; returning false leaves any other call
    // unhandled. Each taken call is recorded before its reply. Notify is answered with the fixed
    // id 41, which the test expects back in CloseNotification; every other member gets an empty
    // reply.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.Notifications")) return false;
        calls << message;
        if (message.member() == QLatin1String("Notify"))
            connection.send(message.createReply(QVariant::fromValue<uint>(41)));
        else
            connection.send(message.createReply());
        return true;
    }
    // Counts the recorded calls whose member name matches exactly; the tests poll it until it
    // reaches the number they wait for.
    int count(const QString& member) const {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const QDBusMessage& m) { return m.member() == member; }));
    }
    // Accepted calls in arrival order; the tests read front() as the first Notify and back() as
    // the latest call.
    QList<QDBusMessage> calls;
};

class SignNotification : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A connection of its own, as another program on the bus.
        bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in-desktop")));
        ASSERT_TRUE(bus->isConnected());
        // The object is registered before the service name is claimed, so the name is only owned
        // once the object can answer.
        ASSERT_TRUE(bus->registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service));
        ASSERT_TRUE(bus->registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    void TearDown() override {
        AppFixture::TearDown();
        bus->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus.reset();
        // Frees the named connection made in SetUp, so the next test can connect under the same
        // name again.
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-desktop"));
    }
    // Returns an invalid QVariant when the call times out or the reply has no arguments, so
    // toBool() then reads false.
    QVariant property(const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QString::fromLatin1(BusInterface::serviceName), QString::fromLatin1(BusInterface::objectPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QString::fromLatin1(BusInterface::interfaceName) << name;
        // The program answers on this thread: let its event loop run meanwhile.
        QDBusPendingCall call = bus->asyncCall(get);
        if (!QTest::qWaitFor([&] { return call.isFinished(); }, waitMs)) return QVariant();
        const QDBusMessage reply = call.reply();
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().front().value<QDBusVariant>().variant();
    }

    StandInNotifications service;
    std::unique_ptr<QDBusConnection> bus;
};

TEST_F(SignNotification, OnceEachTimeTheSignGoesUpAndTakenAwayWhenItGoesDown) {
    useInstantPeakDetector();
    settings().setNotifyWhenSignShows(true);
    launch();
    app().monitor().start();

    makeRoomTrigger();
    ASSERT_TRUE(app().monitor().isTriggered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.count(QStringLiteral("Notify")) == 1; }, waitMs));
    // Under the notification spec, the arguments are app name, replaces id, icon, summary, body,
    // actions, hints and timeout; indices 0, 3 and 4 are checked.
    const QList<QVariant> notify = service.calls.front().arguments();
    ASSERT_EQ(notify.size(), 8);
    EXPECT_EQ(notify[0].toString(), QStringLiteral("HushNow"));
    EXPECT_EQ(notify[3].toString(), QStringLiteral("The room is too loud"));
    EXPECT_EQ(notify[4].toString(), settings().overlayMessage());
    // Still loud: no second notice.
    hear(settings().thresholdDb() + 12, 2);
    QTest::qWait(300);
    EXPECT_EQ(service.count(QStringLiteral("Notify")), 1);
    EXPECT_EQ(property(QStringLiteral("SignIsUp")).toBool(), true);

    makeRoomCalm();
    ASSERT_FALSE(app().monitor().isTriggered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.count(QStringLiteral("CloseNotification")) == 1; }, waitMs));
    // The id from the Notify reply must come back as the argument of CloseNotification.
    EXPECT_EQ(service.calls.back().arguments().front().toUInt(), 41u);
    EXPECT_EQ(property(QStringLiteral("SignIsUp")).toBool(), false);

    // Up again: a new notice.
    makeRoomTrigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.count(QStringLiteral("Notify")) == 2; }, waitMs));
    EXPECT_EQ(app().signNotifier()->sent(), 2);
}

TEST_F(SignNotification, OffByDefault) {
    useInstantPeakDetector();
    launch();
    app().monitor().start();
    makeRoomTrigger();
    ASSERT_TRUE(app().monitor().isTriggered());
    // Gives a stray Notify time to arrive, so the zero count below means none was sent.
    QTest::qWait(500);
    EXPECT_EQ(service.count(QStringLiteral("Notify")), 0);
    EXPECT_EQ(app().signNotifier()->sent(), 0);
}

}  // namespace
}  // namespace hushnow::test
