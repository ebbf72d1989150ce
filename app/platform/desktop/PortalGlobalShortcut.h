#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace hushnow {

// A global shortcut bound through the XDG desktop portal's GlobalShortcuts
// interface on the session bus: the way a program gets one on a Wayland
// desktop. The desktop decides the keys in the end (it may ask the user to
// confirm once); ours are only a preference. Asynchronous: `bind()` returns
// at once and the outcome arrives as `bound` or `failed`. Main thread only.
class PortalGlobalShortcut : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.GlobalShortcuts";

    // `shortcutId` names the shortcut to the desktop; `description` is what
    // the desktop shows the user; `preferredTrigger` is in the shortcuts
    // notation ("CTRL+ALT+SHIFT+LOGO+q").
    PortalGlobalShortcut(QString shortcutId, QString description, QString preferredTrigger,
                         QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalGlobalShortcut() override;

    // Asks whether the desktop offers the interface, then opens a session and
    // binds the shortcut.
    void bind();
    bool isBound() const { return bound_; }

signals:
    // The desktop bound the shortcut; `keys` is its description of the keys
    // (empty where it gives none).
    void bound(const QString& keys);
    // No portal, no GlobalShortcuts interface, or the desktop (or the user) refused.
    void failed(const QString& reason);
    // The shortcut was pressed.
    void activated();

private slots:
    void onCreateSessionResponse(uint response, const QVariantMap& results);
    void onBindResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusObjectPath& session, const QString& shortcutId, qulonglong timestamp,
                     const QVariantMap& options);

private:
    void createSession();
    void bindShortcut();
    // Where the portal will answer a request made with `token`, connected to
    // `slot` before the request is sent so that no answer is missed.
    QString expectResponse(const QString& token, const char* slot);
    void forgetResponse(const char* slot);
    void fail(const QString& reason);

    QString shortcutId_;
    QString description_;
    QString preferredTrigger_;
    QDBusConnection bus_;
    QString requestPath_;
    QString sessionPath_;
    bool bound_ = false;
    bool finished_ = false;
};

}  // namespace hushnow
