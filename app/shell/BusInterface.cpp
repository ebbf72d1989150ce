/*
 * Publishes a RemoteControl on the session bus. Method slots turn into InstanceCommands that
 * RemoteControl::perform answers, and property getters read straight from the control. The
 * control's sign signals are relayed as bus signals, and its stateChanged drives announce.
 * announce compares the four slow properties against the last values sent and emits
 * PropertiesChanged with only the differences. publish must succeed before anything is announced
 * or unregistered.
 */
#include "app/shell/BusInterface.h"

#include "app/schedule/PauseDuration.h"
#include "app/shell/InstanceCommand.h"
#include "app/shell/RemoteControl.h"

#include <QDBusMessage>

namespace hushnow {

BusInterface::BusInterface(RemoteControl& control, QObject* parent) : QObject(parent), control_(control) {
    connect(&control_, &RemoteControl::signWentUp, this, &BusInterface::SignUp);
    connect(&control_, &RemoteControl::signWentDown, this, &BusInterface::SignDown);
    // Every state change from the control reaches announce, which stays silent until publish has
    // stored a bus.
    connect(&control_, &RemoteControl::stateChanged, this, &BusInterface::announce);
}

BusInterface::~BusInterface() {
    // bus_ is set only once the object is registered, so an instance that was never published
    // touches nothing on the bus.
    if (!bus_) return;
    bus_->unregisterObject(QString::fromLatin1(objectPath));
    bus_->unregisterService(QString::fromLatin1(serviceName));
}

bool BusInterface::publish(QDBusConnection bus) {
    if (!bus.isConnected()) return false;
    if (!bus.registerObject(
            QString::fromLatin1(objectPath), this,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties))
        return false;
    // Stored before the name is requested, so a failed name request still leaves the registered
    // object to be removed by the destructor.
    bus_ = bus;
    if (!bus.registerService(QString::fromLatin1(serviceName))) return false;
    // announced_ starts empty, so this first call reports all four properties.
    announce();
    return true;
}

bool BusInterface::listening() const { return control_.isListening(); }
bool BusInterface::paused() const { return control_.isPaused(); }
QString BusInterface::pausedUntil() const { return control_.pausedUntil(); }
bool BusInterface::signIsUp() const { return control_.isSignUp(); }
double BusInterface::roomLevel() const { return control_.roomLevel(); }
QString BusInterface::roomLevelText() const { return control_.roomLevelText(); }
QString BusInterface::status() const { return control_.statusLine(); }

QString BusInterface::answer(const InstanceCommand& command) {
    const InstanceAnswer reply = control_.perform(command);
    // Only a caller on the bus gets an error reply; a direct C++ caller gets the reason as the
    // returned text.
    if (!reply.ok && calledFromDBus()) sendErrorReply(QDBusError::Failed, reply.text);
    return reply.text;
}

QString BusInterface::Pause(const QString& duration) {
    const std::optional<std::chrono::seconds> length = parsePauseDuration(duration);
    if (!length) {
        const QString reason = QStringLiteral("bad duration (for example 10m, 1h or 1h30m; at most 24h)");
        if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, reason);
        return reason;
    }
    return answer({InstanceCommand::Verb::pause, *length});
}

QString BusInterface::PauseLesson() { return answer({InstanceCommand::Verb::pauseLesson, {}}); }
QString BusInterface::Resume() { return answer({InstanceCommand::Verb::resume, {}}); }
QString BusInterface::Start() { return answer({InstanceCommand::Verb::start, {}}); }
QString BusInterface::Stop() { return answer({InstanceCommand::Verb::stop, {}}); }
// Reads the status line directly instead of going through perform, so it never fails.
QString BusInterface::GetStatus() { return control_.statusLine(); }

void BusInterface::announce() {
    if (!bus_) return;
    // The level changes many times a second and is read when wanted; the
    // rest is announced when it changes.
    const QVariantMap now{{QStringLiteral("Listening"), listening()},
                          {QStringLiteral("Paused"), paused()},
                          {QStringLiteral("PausedUntil"), pausedUntil()},
                          {QStringLiteral("SignIsUp"), signIsUp()}};
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it)
        if (announced_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    announced_ = now;
    if (changed.isEmpty()) return;
    QDBusMessage message =
        QDBusMessage::createSignal(QString::fromLatin1(objectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface name, the changed values and a list of invalidated
    // names, which stays empty here.
    message << QString::fromLatin1(interfaceName) << changed << QStringList{};
    bus_->send(message);
}

}  // namespace hushnow
