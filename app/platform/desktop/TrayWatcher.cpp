/*
 * Keeps one tray answer built from two probes: checkXEmbed asks the X server who owns the tray
 * selection, and checkStatusNotifier asks the session bus for the watcher's host property. Each
 * probe re-reads only its own half and passes the other half's stored value to setState, which
 * emits hasTrayChanged only when the combined answer flips. The timer drives the X11 probe, and
 * bus signals drive the other.
 */
#include "app/platform/desktop/TrayWatcher.h"

#include "app/platform/desktop/X11Connection.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace hushnow {
namespace {

constexpr const char* watcherPath = "/StatusNotifierWatcher";
constexpr const char* watcherInterface = "org.kde.StatusNotifierWatcher";

}  // namespace

// The poll runs only when the application has an X11 connection at construction; without one the
// XEmbed half stays false. Without a bus connection no signals are hooked up, and the
// StatusNotifier half reads false.
TrayWatcher::TrayWatcher(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    poll_.setInterval(pollIntervalMs);
    connect(&poll_, &QTimer::timeout, this, &TrayWatcher::checkXEmbed);
    if (applicationX11Connection()) poll_.start();
    if (bus_.isConnected()) {
        auto* services = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                                 QDBusServiceWatcher::WatchForOwnerChange, this);
        // The owner changes when the watcher service appears, moves or vanishes, and each change
        // re-reads the host property.
        connect(services, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayWatcher::checkStatusNotifier);
        bus_.connect(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                     QString::fromLatin1(watcherInterface), QStringLiteral("StatusNotifierHostRegistered"), this,
                     SLOT(onHostRegistered()));
        // Unregistering goes to the same slot because the slot re-reads the property rather than
        // assuming a value, so either signal yields the current state.
        bus_.connect(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                     QString::fromLatin1(watcherInterface), QStringLiteral("StatusNotifierHostUnregistered"), this,
                     SLOT(onHostRegistered()));
    }
    hasXEmbedTray_ = false;
    // Reads both halves at once so the state is right before the first poll or signal.
    check();
}

void TrayWatcher::check() {
    checkXEmbed();
    checkStatusNotifier();
}

void TrayWatcher::onHostRegistered() { checkStatusNotifier(); }

void TrayWatcher::checkXEmbed() {
    xcb_connection_t* connection = applicationX11Connection();
    bool present = false;
    if (connection) {
        // The tray of the first screen: the one Qt docks into.
        const std::string name = "_NET_SYSTEM_TRAY_S0";
        // With only-if-exists set, interning gives XCB_ATOM_NONE when no client ever made the
        // atom, and then nobody can own the selection.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            present = owner && owner->owner != XCB_WINDOW_NONE;
            // xcb allocates its replies with malloc, hence std::free; freeing a null reply does
            // nothing.
            std::free(owner);
        }
        std::free(atom);
    }
    setState(present, hasStatusNotifierHost_);
}

bool TrayWatcher::statusNotifierHostRegistered(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(QString::fromLatin1(watcherService))) return false;
    QDBusMessage get =
        QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(watcherInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the main thread for at most 2000 ms; an error or timeout gives an invalid reply,
    // which counts as no host.
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, 2000);
    return reply.isValid() && reply.value().variant().toBool();
}

void TrayWatcher::checkStatusNotifier() { setState(hasXEmbedTray_, statusNotifierHostRegistered(bus_)); }

// Emits only when the either-or answer changes, so a tray moving from XEmbed to a StatusNotifier
// host emits nothing.
void TrayWatcher::setState(bool xembed, bool sni) {
    const bool before = hasTray();
    hasXEmbedTray_ = xembed;
    hasStatusNotifierHost_ = sni;
    if (hasTray() != before) emit hasTrayChanged(hasTray());
}

}  // namespace hushnow
