#pragma once

#include <QDBusConnection>
#include <QObject>

namespace hushnow {

class RemoteControl;
class Settings;

// A desktop notification when the sign goes up, once each time, through the
// desktop's notification service (org.freedesktop.Notifications), so that a
// screen reader speaks it; taken away when the sign goes down. Only while the
// setting asks for it. Nothing waits for the service's answer.
class SignNotifier : public QObject {
    Q_OBJECT
public:
    SignNotifier(RemoteControl& control, Settings& settings, QDBusConnection bus, QObject* parent = nullptr);

    int sent() const { return sent_; }

private:
    void signUp();
    void signDown();

    Settings& settings_;
    QDBusConnection bus_;
    uint shownId_ = 0;  // the service's id for the notification now shown; 0 for none
    int sent_ = 0;
};

}  // namespace hushnow
