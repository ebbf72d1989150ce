#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace hushnow::test {

// A session bus of the test's own (dbus-daemon), made the process's session
// bus through DBUS_SESSION_BUS_ADDRESS before anything connects to it.
// Stopped when destroyed.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Whether the daemon started and gave its address.
    bool start();
    QString address() const { return address_; }

private:
    std::unique_ptr<QProcess> daemon_;
    QString address_;
};

// The stand-in desktop services (tests/desktop/stand_in_desktop.py) on the
// session bus: the portal's GlobalShortcuts and Settings, a
// StatusNotifierWatcher. Stopped when destroyed.
class StandInDesktop {
public:
    StandInDesktop() = default;
    ~StandInDesktop();
    StandInDesktop(const StandInDesktop&) = delete;
    StandInDesktop& operator=(const StandInDesktop&) = delete;

    // Starts it with `arguments` ("--shortcuts", "grant", "--watcher", ...)
    // and waits until its names are on the bus.
    bool start(const QStringList& arguments);
    void stop();

    // Presses the bound shortcut `id` through the portal; whether one was bound.
    bool activate(const QString& id);
    void setColorScheme(uint scheme);
    // The tray items registered with the watcher ("service/path" or a bus name).
    QStringList items();

private:
    std::unique_ptr<QProcess> process_;
};

}  // namespace hushnow::test
