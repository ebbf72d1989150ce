#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

namespace hushnow {

// The colour scheme the user chose for the desktop (the portal's setting
// org.freedesktop.appearance color-scheme), read once and followed as it
// changes. For drawing where the program cannot see what lies behind, such
// as a tray that gives no geometry. Main thread only.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Scheme { unknown, dark, light };

    explicit DesktopColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    Scheme scheme() const { return scheme_; }
    // The portal's number: 1 prefers dark, 2 prefers light, anything else unknown.
    static Scheme fromPortalValue(uint value);

signals:
    void schemeChanged(hushnow::DesktopColorScheme::Scheme scheme);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void setScheme(Scheme scheme);

    QDBusConnection bus_;
    Scheme scheme_ = Scheme::unknown;
};

}  // namespace hushnow
