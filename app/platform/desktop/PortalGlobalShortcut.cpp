/*
 * Binds one global shortcut through the desktop portal's GlobalShortcuts interface and reports its
 * activations. bind checks that the interface exists through its version property, then
 * createSession runs. Its Response leads to bindShortcut, whose Response makes onBindResponse emit
 * bound with the trigger text. Each portal answer arrives on a request object whose path is
 * predicted from the connection name and a random token, and it is subscribed before the call goes
 * out. Every failure goes through fail, which emits at most once and never after bound;
 * destruction drops pending subscriptions and closes the session.
 */
#include "app/platform/desktop/PortalGlobalShortcut.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>

namespace hushnow {
namespace {

constexpr const char* requestInterface = "org.freedesktop.portal.Request";

// One entry of the a(sa{sv}) list the portal takes and gives back.
struct PortalShortcut {
    QString id;
    QVariantMap options;
};

// Marshals a shortcut as a (sa{sv}) structure; operator>> below reads the same layout back.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

}  // namespace
}  // namespace hushnow

// Lets QVariant hold the type, which the D-Bus registration and QVariant::fromValue in
// bindShortcut rely on.
Q_DECLARE_METATYPE(hushnow::PortalShortcut)

namespace hushnow {
namespace {

void registerTypes() {
    // The static local's initialiser runs once per process, however many instances are built.
    static const bool once = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    (void)once;
}

// A fresh random number per request, so that request paths from successive calls do not collide.
QString newToken() { return QStringLiteral("hushnow%1").arg(QRandomGenerator::global()->generate()); }

// The portal's answers carry object paths in some versions and strings in others.
QString pathOrString(const QVariant& value) {
    // Only a real QDBusObjectPath is read as a path. Anything else goes through toString, which is
    // empty for an unconvertible value and then fails the session check.
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

}  // namespace

PortalGlobalShortcut::PortalGlobalShortcut(QString shortcutId, QString description, QString preferredTrigger,
                                           QDBusConnection bus, QObject* parent)
    : QObject(parent),
      shortcutId_(std::move(shortcutId)),
      description_(std::move(description)),
      preferredTrigger_(std::move(preferredTrigger)),
      bus_(std::move(bus)) {
    registerTypes();
}

PortalGlobalShortcut::~PortalGlobalShortcut() {
    // requestPath_ keeps only the latest request, and either response slot may be the one waiting,
    // so both are dropped.
    if (!requestPath_.isEmpty()) {
        forgetResponse(SLOT(onCreateSessionResponse(uint, QVariantMap)));
        forgetResponse(SLOT(onBindResponse(uint, QVariantMap)));
    }
    // NoBlock sends Close without waiting for the answer, so destruction does not stall.
    if (!sessionPath_.isEmpty() && bus_.isConnected()) {
        bus_.disconnect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                        QStringLiteral("Activated"), this,
                        SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        // Closing the session lets go of the shortcut at once.
        bus_.call(
            QDBusMessage::createMethodCall(QString::fromLatin1(service), sessionPath_,
                                           QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")),
            QDBus::NoBlock);
    }
}

void PortalGlobalShortcut::bind() {
    // Fails instead of returning quietly, so the caller always hears an outcome.
    if (!bus_.isConnected()) {
        fail(QStringLiteral("no session bus"));
        return;
    }
    // The interface's version property answers only where the desktop offers it.
    QDBusMessage ask =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QString::fromLatin1(interface) << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    // Any error, such as an unknown interface or property, counts as no portal; the version value
    // itself is not used.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (call->isError()) {
            fail(QStringLiteral("the desktop offers no GlobalShortcuts portal (") + call->error().name() +
                 QLatin1Char(')'));
            return;
        }
        createSession();
    });
}

QString PortalGlobalShortcut::expectResponse(const QString& token, const char* slot) {
    // The unique name without its colon, with dots turned into underscores. For example, ":1.42"
    // with token hushnow7 gives .../request/1_42/hushnow7. The subscription comes before the call,
    // so an immediate Response is not lost.
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    requestPath_ = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
    bus_.connect(QString::fromLatin1(service), requestPath_, QString::fromLatin1(requestInterface),
                 QStringLiteral("Response"), this, slot);
    return requestPath_;
}

void PortalGlobalShortcut::forgetResponse(const char* slot) {
    if (bus_.isConnected())
        bus_.disconnect(QString::fromLatin1(service), requestPath_, QString::fromLatin1(requestInterface),
                        QStringLiteral("Response"), this, slot);
}

void PortalGlobalShortcut::createSession() {
    const QString token = newToken();
    expectResponse(token, SLOT(onCreateSessionResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("CreateSession"));
    // handle_token fixes the request path predicted above; session_handle_token names the session.
    call << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("session_handle_token"), newToken()}};
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        // Only call errors are handled here; the returned request path is not read, since the
        // predicted one is already subscribed.
        if (reply->isError()) fail(QStringLiteral("CreateSession: ") + reply->error().message());
    });
}

void PortalGlobalShortcut::onCreateSessionResponse(uint response, const QVariantMap& results) {
    // A request answers once, so its subscription is dropped before anything else.
    forgetResponse(SLOT(onCreateSessionResponse(uint, QVariantMap)));
    // Any non-zero code, for example the user cancelling, ends the attempt.
    if (response != 0) {
        fail(QStringLiteral("the desktop refused a shortcut session"));
        return;
    }
    sessionPath_ = pathOrString(results.value(QStringLiteral("session_handle")));
    if (sessionPath_.isEmpty()) {
        fail(QStringLiteral("the desktop gave no shortcut session"));
        return;
    }
    // Activations are subscribed before binding; onActivated ignores them until bound_ is set.
    bus_.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                 QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bindShortcut();
}

void PortalGlobalShortcut::bindShortcut() {
    const QString token = newToken();
    expectResponse(token, SLOT(onBindResponse(uint, QVariantMap)));
    const QList<PortalShortcut> shortcuts{
        {shortcutId_,
         {{QStringLiteral("description"), description_}, {QStringLiteral("preferred_trigger"), preferredTrigger_}}}};
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("BindShortcuts"));
    // The empty string is the parent-window argument.
    call << QVariant::fromValue(QDBusObjectPath(sessionPath_)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        if (reply->isError()) fail(QStringLiteral("BindShortcuts: ") + reply->error().message());
    });
}

void PortalGlobalShortcut::onBindResponse(uint response, const QVariantMap& results) {
    forgetResponse(SLOT(onBindResponse(uint, QVariantMap)));
    if (response != 0) {
        fail(QStringLiteral("the shortcut was not confirmed"));
        return;
    }
    QString keys;
    QList<PortalShortcut> shortcuts;
    const QVariant list = results.value(QStringLiteral("shortcuts"));
    // The list arrives as a QDBusArgument. If it does not, shortcuts stays empty and keys stays
    // empty.
    if (list.canConvert<QDBusArgument>()) list.value<QDBusArgument>() >> shortcuts;
    for (const PortalShortcut& shortcut : shortcuts)
        if (shortcut.id == shortcutId_) keys = shortcut.options.value(QStringLiteral("trigger_description")).toString();
    // An empty list is still accepted as bound, with empty keys; a non-empty list without our id
    // fails.
    if (!shortcuts.isEmpty() && std::none_of(shortcuts.begin(), shortcuts.end(),
                                             [this](const PortalShortcut& s) { return s.id == shortcutId_; })) {
        fail(QStringLiteral("the desktop bound other shortcuts than ours"));
        return;
    }
    // finished_ turns any later fail from a stale watcher into a no-op.
    bound_ = true;
    finished_ = true;
    emit bound(keys);
}

void PortalGlobalShortcut::onActivated(const QDBusObjectPath& session, const QString& shortcutId, qulonglong,
                                       const QVariantMap&) {
    // Activations of other sessions or other ids on the shared signal are dropped.
    if (!bound_ || session.path() != sessionPath_ || shortcutId != shortcutId_) return;
    emit activated();
}

void PortalGlobalShortcut::fail(const QString& reason) {
    // The first failure wins; later ones, and any after bound, are silent.
    if (finished_) return;
    finished_ = true;
    emit failed(reason);
}

}  // namespace hushnow
