#pragma once

#include <QString>

#include <functional>

class QMenu;

namespace hushnow {

// The tray icon's right-click menu, made afresh each time so that its first
// items say what they will do now.
struct StatusMenu {
    struct Actions {
        std::function<void()> toggleMonitoring;
        std::function<void()> pauseShort;
        std::function<void()> pauseForLesson;
        std::function<void()> pauseUntilResumed;
        std::function<void()> flashOverlay;
        std::function<void()> openWindow;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    struct State {
        bool isRunning = false;
        // A lesson is going on whose end a pause can run to.
        bool canPauseForLesson = false;
        // "Paused until 10:45" while a pause with an end is on.
        QString pausedText;

        friend bool operator==(const State&, const State&) = default;
    };

    // A new menu that deletes itself once closed. While listening, the ways
    // to pause ("Pause for 10 minutes", "Pause until the end of this lesson"
    // during a lesson, "Pause until I resume"); otherwise "Start Listening",
    // with until when a pause lasts under it.
    static QMenu* build(const State& state, Actions actions);
    // Replaces what `menu` holds with the items for this state: for the menu
    // a StatusNotifierItem tray shows from its exported copy, kept current.
    static void fill(QMenu* menu, const State& state, Actions actions);
};

}  // namespace hushnow
