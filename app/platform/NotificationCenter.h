#pragma once

#include <QObject>

namespace hushnow {

// Notices that travel inside the process between parts that do not know each
// other: one object for the whole application, whose signals are the notices.
// Main thread only.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    // Made on first use; lives as long as the process.
    static NotificationCenter& shared();

    // Asks for the sign to be shown for a moment ("hushNowTestOverlay"), as
    // the scope view's test button does.
    void postTestOverlay() { emit hushNowTestOverlay(); }

signals:
    void hushNowTestOverlay();
    // How far the global shortcut reaches changed (PlatformTexts), so every
    // text that names it may read differently now.
    void shortcutReachChanged();

private:
    NotificationCenter() = default;
};

}  // namespace hushnow
