// HushNow's icon in a StatusNotifierItem tray (KDE Plasma, AppIndicator): a
// stand-in StatusNotifierWatcher on a private session bus, there before the
// program starts, as such a desktop's is. The tray shows the menu the item
// exports and the icon's pixels; both are read back over the bus.

#include "tests/desktop/BareDesktop.h"
#include "tests/shell/AppFixture.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QTest>

#include <gtest/gtest.h>

namespace hushnow::test {
namespace {

StandInDesktop* desktop = nullptr;

// The watcher (and a light colour scheme) must be on the bus before the
// application makes its tray icon.
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new BareDesktop([] {
    static StandInDesktop standIn;
    ASSERT_TRUE(standIn.start({QStringLiteral("--watcher"), QStringLiteral("--color-scheme"), QStringLiteral("2")}));
    desktop = &standIn;
}));

constexpr int waitMs = 30000;

// The tray's side of the bus: a connection of its own, so that what it reads
// went through the bus as a real tray host's reads do.
QDBusConnection trayHost() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in-tray-host"));
}

// The item answers on this process's main thread, so a call that blocked it
// would wait for itself: the event loop runs while the answer travels.
QDBusMessage askTheItem(const QDBusMessage& call) {
    const QDBusPendingCall pending = trayHost().asyncCall(call, waitMs);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, waitMs)) return {};
    return pending.reply();
}

struct MenuEntry {
    QString label;  // "-" for a separator
    bool enabled;
    bool operator==(const MenuEntry&) const = default;
};

void PrintTo(const MenuEntry& e, std::ostream* os) { *os << e.label.toStdString() << (e.enabled ? "" : " (off)"); }

void readEntries(const QDBusArgument& node, std::vector<MenuEntry>& out, bool top) {
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (!top) {
        const bool separator = properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
        out.push_back({separator ? QStringLiteral("-") : properties.value(QStringLiteral("label")).toString(),
                       properties.value(QStringLiteral("enabled"), true).toBool()});
    }
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        if (top) readEntries(child.variant().value<QDBusArgument>(), out, false);
    }
    node.endArray();
    node.endStructure();
}

class StatusNotifierTray : public AppFixture {
protected:
    // The item this test's program registered (the newest): its bus name and
    // object path.
    std::pair<QString, QString> item() {
        QStringList items;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(items = desktop->items()).isEmpty(); }, waitMs))
            << "the item never registered";
        if (items.isEmpty()) return {};
        const QString entry = items.last();
        const int slash = entry.indexOf(QLatin1Char('/'));
        if (slash < 0) return {entry, QStringLiteral("/StatusNotifierItem")};
        return {entry.left(slash), entry.mid(slash)};
    }

    QVariant itemProperty(const QString& name) {
        const auto [service, path] = item();
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        const QDBusMessage reply = askTheItem(get);
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    // What the tray would show for the exported menu.
    std::vector<MenuEntry> exportedMenu() {
        const auto [service, path] = item();
        const QString menuPath = itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
        QDBusMessage call = QDBusMessage::createMethodCall(service, menuPath, QStringLiteral("com.canonical.dbusmenu"),
                                                           QStringLiteral("GetLayout"));
        call << 0 << -1 << QStringList{QStringLiteral("label"), QStringLiteral("enabled"), QStringLiteral("type")};
        const QDBusMessage reply = askTheItem(call);
        std::vector<MenuEntry> entries;
        if (reply.arguments().size() == 2) readEntries(reply.arguments().at(1).value<QDBusArgument>(), entries, true);
        return entries;
    }

    // The icon's pixels as the tray receives them.
    QByteArray iconPixels() {
        const QVariant pixmaps = itemProperty(QStringLiteral("IconPixmap"));
        const QDBusArgument list = pixmaps.value<QDBusArgument>();
        QByteArray all;
        list.beginArray();
        while (!list.atEnd()) {
            int w = 0, h = 0;
            QByteArray bytes;
            list.beginStructure();
            list >> w >> h >> bytes;
            list.endStructure();
            all += bytes;
        }
        list.endArray();
        return all;
    }

    static std::vector<MenuEntry> expectedMenu(const QStringList& first) {
        std::vector<MenuEntry> entries;
        for (const QString& label : first) entries.push_back({label, true});
        for (MenuEntry& e : std::vector<MenuEntry>{{QStringLiteral("Show Overlay Now"), true},
                                                   {QStringLiteral("-"), true},
                                                   {QStringLiteral("Open HushNow Window"), true},
                                                   {QStringLiteral("Settings…"), true},
                                                   {QStringLiteral("-"), true},
                                                   {QStringLiteral("Toggle with Ctrl+Alt+Shift+Super+Q"), false},
                                                   {QStringLiteral("Quit HushNow"), true}})
            entries.push_back(e);
        return entries;
    }
};

TEST_F(StatusNotifierTray, ExportsTheMenuInOrderAndKeepsItCurrent) {
    launch();
    EXPECT_TRUE(app().statusItem()->exportsMenu());
    EXPECT_TRUE(app().hasTray());
    ASSERT_NE(app().exportedMenu(), nullptr);
    EXPECT_EQ(exportedMenu(), expectedMenu({QStringLiteral("Start Listening")}));
    app().toggleMonitoring();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const std::vector<MenuEntry> menu = exportedMenu();
            return !menu.empty() && menu.front().label == QLatin1String("Pause for 10 minutes");
        },
        waitMs));
    EXPECT_EQ(exportedMenu(),
              expectedMenu({QStringLiteral("Pause for 10 minutes"), QStringLiteral("Pause until I resume")}));
    // Choosing an item in the tray's copy of the menu acts.
    app().exportedMenu()->actions().front()->trigger();
    EXPECT_FALSE(app().monitor().status().isRunning());
}

TEST_F(StatusNotifierTray, IconFollowsTheStatusAndShowsTheHandWhileTheSignIsUp) {
    useInstantPeakDetector();
    settings().setShowLevelInMenuBar(true);
    launch();
    const QByteArray stopped = iconPixels();
    ASSERT_FALSE(stopped.isEmpty());
    app().toggleMonitoring();
    hear(-30, 0.5);
    app().refreshStatusItem();
    ASSERT_FALSE(app().statusItem()->shownNumber().isEmpty());
    QByteArray readout;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (readout = iconPixels()) != stopped; }, waitMs));

    makeRoomTrigger();
    ASSERT_TRUE(app().monitor().isTriggered());
    app().refreshStatusItem();
    // The readout number no longer covers the raised hand.
    EXPECT_EQ(app().statusItem()->lastStatusSymbol(), QStringLiteral("hand.raised.fill"));
    EXPECT_TRUE(app().statusItem()->shownNumber().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return iconPixels() != readout; }, waitMs));

    makeRoomCalm();
    app().refreshStatusItem();
    EXPECT_FALSE(app().statusItem()->shownNumber().isEmpty());
}

TEST_F(StatusNotifierTray, InkFollowsTheDesktopColourSchemeWhereTheTrayGivesNoGeometry) {
    launch();
    EXPECT_TRUE(app().statusItem()->geometry().isEmpty());
    // The stand-in's scheme is light: dark ink.
    ASSERT_TRUE(QTest::qWaitFor([this] { return app().statusItem()->isTrayLight(); }, waitMs));
    desktop->setColorScheme(1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app().statusItem()->isTrayLight(); }, waitMs));
    desktop->setColorScheme(2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return app().statusItem()->isTrayLight(); }, waitMs));
}

}  // namespace
}  // namespace hushnow::test
