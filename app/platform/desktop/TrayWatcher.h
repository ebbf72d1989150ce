#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

namespace hushnow {

// Whether this desktop has a system tray now, watched over time: trays start
// late at login and panels are restarted. Two kinds count: an XEmbed tray
// (the owner of the X11 selection _NET_SYSTEM_TRAY_S<screen>, looked at every
// second, a single round trip) and a StatusNotifierItem host (the
// org.kde.StatusNotifierWatcher service on the session bus with a host
// registered, followed through the bus's signals). Main thread only.
class TrayWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 1000;
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";

    explicit TrayWatcher(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool hasTray() const { return hasXEmbedTray_ || hasStatusNotifierHost_; }
    bool hasXEmbedTray() const { return hasXEmbedTray_; }
    bool hasStatusNotifierHost() const { return hasStatusNotifierHost_; }

    // Looks again now rather than at the next poll.
    void check();

    // Asks the session bus directly whether a StatusNotifierItem host is there.
    static bool statusNotifierHostRegistered(const QDBusConnection& bus);

signals:
    void hasTrayChanged(bool hasTray);

private slots:
    void onHostRegistered();

private:
    void checkXEmbed();
    void checkStatusNotifier();
    void setState(bool xembed, bool sni);

    QDBusConnection bus_;
    QTimer poll_;
    bool hasXEmbedTray_ = false;
    bool hasStatusNotifierHost_ = false;
};

}  // namespace hushnow
