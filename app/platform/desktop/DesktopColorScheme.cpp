/*
 * Follows the desktop portal's color-scheme setting over D-Bus. The constructor subscribes to
 * SettingChanged and then sends an asynchronous Read. Both the reply and the signal are unwrapped,
 * mapped to a Scheme and passed through setScheme, which emits only on a real change. Without a
 * connected bus nothing is subscribed, and the scheme stays unknown.
 */
#include "app/platform/desktop/DesktopColorScheme.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace hushnow {
namespace {

constexpr const char* service = "org.freedesktop.portal.Desktop";
constexpr const char* path = "/org/freedesktop/portal/desktop";
constexpr const char* interface = "org.freedesktop.portal.Settings";
constexpr const char* group = "org.freedesktop.appearance";
constexpr const char* key = "color-scheme";

// Read() wraps the value in one variant more than the signal does.
uint unwrap(QVariant value) {
    // Peels at most three layers. Each layer is either a QDBusVariant or a QDBusArgument read into
    // one, and the loop stops at the first plain value. toUInt gives 0, hence unknown, for a value
    // that is not a number.
    for (int depth = 0; depth < 3; ++depth) {
        if (value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else
            break;
    }
    return value.toUInt();
}

}  // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // The change signal is subscribed before the Read is sent.
    bus_.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                 QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("Read"));
    read << QString::fromLatin1(group) << QString::fromLatin1(key);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // deleteLater frees the watcher once this slot has returned.
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error reply, such as when no portal is running, leaves the scheme as it was.
        if (reply.isValid()) setScheme(fromPortalValue(unwrap(QVariant::fromValue(reply.value()))));
    });
}

DesktopColorScheme::Scheme DesktopColorScheme::fromPortalValue(uint value) {
    switch (value) {
        case 1:
            return Scheme::dark;
        case 2:
            return Scheme::light;
        default:
            return Scheme::unknown;
    }
}

void DesktopColorScheme::onSettingChanged(const QString& changedGroup, const QString& changedKey,
                                          const QDBusVariant& value) {
    // The portal signals changes to every setting; all others are ignored.
    if (changedGroup != QLatin1String(group) || changedKey != QLatin1String(key)) return;
    setScheme(fromPortalValue(unwrap(QVariant::fromValue(value))));
}

void DesktopColorScheme::setScheme(Scheme scheme) {
    // An unchanged scheme emits nothing, so a Read reply and a signal carrying the same value
    // produce one emission.
    if (scheme == scheme_) return;
    scheme_ = scheme;
    emit schemeChanged(scheme);
}

}  // namespace hushnow
