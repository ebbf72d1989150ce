#pragma once

#include "app/ui/navigation/MainTab.h"

#include <QWidget>

#include <functional>

class QTabWidget;

namespace hushnow {

class AppNavigation;
class AudioMonitor;
class AudioOutput;
class Settings;

// The main window's content: the Home, Train and Settings tabs, the tab
// shown always the navigation state's selected tab, whichever side changes it.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int smallestWidth = 900;
    static constexpr int smallestHeight = 740;
    static constexpr int topPadding = 6;

    // `testOverlay` is what the Home tab's sign test calls.
    MainView(Settings& settings, AudioMonitor& monitor, AppNavigation& navigation, AudioOutput& output,
             std::function<void()> testOverlay, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    // The page of a tab.
    QWidget* page(MainTab tab) const;

private:
    AppNavigation& navigation_;
    std::function<void()> testOverlay_;
    QTabWidget* tabs_;
};

}  // namespace hushnow
