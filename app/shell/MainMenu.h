#pragma once

#include <functional>

class QMainWindow;

namespace hushnow {

// The main window's menu bar: "HushNow" (About, Hide, Quit) and "Window"
// (Close, Minimize), with the usual Ctrl shortcuts.
struct MainMenu {
    struct Actions {
        std::function<void()> about;
        std::function<void()> hide;
        std::function<void()> quit;
    };

    // Fills the window's menu bar; Close and Minimize act on the window.
    static void install(QMainWindow& window, Actions actions);
};

}  // namespace hushnow
