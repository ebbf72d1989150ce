#pragma once

#include "app/shell/InstanceCommand.h"

#include <QDBusContext>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace hushnow {

class RemoteControl;

// HushNow on the session bus, for classroom dashboards and scripts: the
// command line's verbs as methods, the state as properties (announced through
// PropertiesChanged), and a signal when the sign goes up and when it goes down.
//
//   name  org.hushnow.hushnow   path  /org/hushnow/hushnow
//   interface org.hushnow.hushnow.Listening
//
// A refused request (a bad duration, no lesson to pause to the end of, a
// microphone that will not start) is an error reply with the reason.
class BusInterface : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.hushnow.hushnow.Listening")
    Q_PROPERTY(bool Listening READ listening)
    Q_PROPERTY(bool Paused READ paused)
    Q_PROPERTY(QString PausedUntil READ pausedUntil)
    Q_PROPERTY(bool SignIsUp READ signIsUp)
    Q_PROPERTY(double RoomLevel READ roomLevel)
    Q_PROPERTY(QString RoomLevelText READ roomLevelText)
    Q_PROPERTY(QString Status READ status)
public:
    static constexpr const char* serviceName = "org.hushnow.hushnow";
    static constexpr const char* objectPath = "/org/hushnow/hushnow";
    static constexpr const char* interfaceName = "org.hushnow.hushnow.Listening";

    explicit BusInterface(RemoteControl& control, QObject* parent = nullptr);
    ~BusInterface() override;

    // Puts the object on `bus` and takes the name; whether both worked.
    bool publish(QDBusConnection bus);

    bool listening() const;
    bool paused() const;
    QString pausedUntil() const;
    bool signIsUp() const;
    double roomLevel() const;
    QString roomLevelText() const;
    QString status() const;

public slots:
    // DURATION as the command line takes it: "10m", "1h", "90s".
    QString Pause(const QString& duration);
    QString PauseLesson();
    QString Resume();
    QString Start();
    QString Stop();
    QString GetStatus();

signals:
    void SignUp();
    void SignDown();

private:
    QString answer(const InstanceCommand& command);
    void announce();

    RemoteControl& control_;
    std::optional<QDBusConnection> bus_;
    QVariantMap announced_;
};

}  // namespace hushnow
