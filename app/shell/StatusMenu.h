#pragma once

#include <functional>

class QMenu;

namespace hushnow {

// The tray icon's right-click menu, made afresh each time so that its first
// item says what it will do now.
struct StatusMenu {
    struct Actions {
        std::function<void()> toggleMonitoring;
        std::function<void()> flashOverlay;
        std::function<void()> openWindow;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    // A new menu that deletes itself once closed. "Pause Listening" while
    // `isRunning`, "Start Listening" otherwise.
    static QMenu* build(bool isRunning, Actions actions);
    // Replaces what `menu` holds with the items for this state: for the menu
    // a StatusNotifierItem tray shows from its exported copy, kept current.
    static void fill(QMenu* menu, bool isRunning, Actions actions);
};

}  // namespace hushnow
