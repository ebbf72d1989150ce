/*
 * Shows a desktop notification through the session bus's notification service when RemoteControl
 * reports the sign going up, and closes it when the sign goes down. The constructor connects both
 * signals; signUp sends Notify without waiting and records the id the service returns, which
 * signDown uses to close it. shownId_ is shared by the two: as Notify's replaces-id, a nonzero
 * value replaces that notification instead of adding another, and 0 means none.
 */
#include "app/shell/SignNotifier.h"

#include "app/settings/Settings.h"
#include "app/shell/RemoteControl.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace hushnow {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// The service name also serves as the interface name.
QDBusMessage call(const QString& method) { return QDBusMessage::createMethodCall(service, path, service, method); }

}  // namespace

SignNotifier::SignNotifier(RemoteControl& control, Settings& settings, QDBusConnection bus, QObject* parent)
    : QObject(parent), settings_(settings), bus_(std::move(bus)) {
    connect(&control, &RemoteControl::signWentUp, this, &SignNotifier::signUp);
    connect(&control, &RemoteControl::signWentDown, this, &SignNotifier::signDown);
}

void SignNotifier::signUp() {
    if (!settings_.notifyWhenSignShows() || !bus_.isConnected()) return;
    QDBusMessage notify = call(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("hushnow")},
                            {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)}};
    // Notify's arguments in order: app name, replaces-id, icon, summary, body, actions, hints, and
    // an expiry of -1, which leaves the timeout to the server.
    notify << QStringLiteral("HushNow") << shownId_ << QStringLiteral("hushnow")
           << QStringLiteral("The room is too loud") << settings_.overlayMessage() << QStringList{} << hints
           << qint32(-1);
    // Counts requests sent, whether or not the service shows them.
    ++sent_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<uint> reply = *watcher;
        // An error reply leaves shownId_ as it was.
        if (reply.isValid()) shownId_ = reply.value();
        watcher->deleteLater();
    });
}

void SignNotifier::signDown() {
    if (shownId_ == 0 || !bus_.isConnected()) return;
    QDBusMessage close = call(QStringLiteral("CloseNotification"));
    close << shownId_;
    // NoBlock sends without waiting for the reply.
    bus_.call(close, QDBus::NoBlock);
    // Cleared at once, so the next signUp creates a new notification.
    shownId_ = 0;
}

}  // namespace hushnow
