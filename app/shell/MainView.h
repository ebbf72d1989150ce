#pragma once

#include "app/ui/navigation/MainTab.h"

#include <QWidget>

#include <functional>
#include <optional>

class QTabWidget;

namespace hushnow {

class AppNavigation;
class AudioMonitor;
class AudioOutput;
class CalibrationWatchdog;
class DeviceWatch;
class LaunchAtLogin;
class LessonStore;
class ListeningPause;
class Settings;

// What the main window's views are given; they never own any of it.
struct MainViewServices {
    Settings& settings;
    AudioMonitor& monitor;
    AppNavigation& navigation;
    AudioOutput& output;
    LaunchAtLogin& loginItem;
    // What the Home tab's sign test calls.
    std::function<void()> testOverlay;
    // The lesson history the History tab shows; without one the tab stays empty.
    LessonStore* lessons = nullptr;
    // The application's live device lists and calibration watchdog; the
    // Settings tab makes its own when these are absent.
    DeviceWatch* devices = nullptr;
    CalibrationWatchdog* calibrationWatchdog = nullptr;
    // The pause Home's status line shows and its pause button drives.
    ListeningPause* pause = nullptr;
    // The quiet seconds of the lesson going on, for Home; none between lessons.
    std::function<std::optional<double>()> quietSeconds = {};
};

// The main window's content: one page per tab, the tab shown always the
// navigation state's selected tab, whichever side changes it.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int smallestWidth = 900;
    static constexpr int smallestHeight = 740;
    static constexpr int topPadding = 6;

    explicit MainView(MainViewServices services, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    // The page of a tab.
    QWidget* page(MainTab tab) const;

private:
    QWidget* makePage(MainTab tab);

    MainViewServices services_;
    QTabWidget* tabs_;
};

}  // namespace hushnow
