#pragma once

#include "app/platform/LaunchAtLogin.h"
#include "app/platform/ProcessLoad.h"
#include "app/shell/ActivationPolicy.h"
#include "app/shell/AppServices.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/StatusMenu.h"
#include "app/ui/navigation/MainTab.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include <QMenu>

namespace hushnow {

class AppNavigation;
class AudioMonitor;
class AudioOutput;
class CalibrationWatchdog;
class DeviceWatch;
class HotKey;
class BusInterface;
class LessonRecorder;
class RemoteControl;
class SignNotifier;
class TimetableDriver;
class ListeningPause;
class LessonStore;
class RetentionSync;
class MainWindow;
class OverlayController;
class Popover;
class RoomFiguresWriter;
class PortalGlobalShortcut;
class TrayWatcher;
class Settings;
class StatusItem;

// The application: it owns the long-lived objects (monitor, output engine,
// sign, hot key, navigation state, tray icon, popover, main window), wires
// them together at launch, acts on the command line, opens and closes the
// popover and the main window, and shuts the audio down when the program
// ends. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr int mainWindowDelayMs = 400;  // --scope, --window
    static constexpr int testToneDelayMs = 1000;   // --testtone
    static constexpr int firstLaunchPopoverDelayMs = 1000;
    static constexpr int secondTabAssignmentMs = 350;
    static constexpr int cpuLogIntervalMs = 1000;  // --logcpu
    // How long a desktop may go without a tray (at login, or while its panel
    // restarts) before the main window becomes HushNow's home.
    static constexpr int trayGraceMs = 10000;
    static constexpr double flashSeconds = 4;
    static constexpr const char* launchedBeforeKey = "app.hasLaunchedBefore";

    AppDelegate(AppServices services, LaunchOptions options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // --- Application lifecycle ---
    // The launch sequence; call once the event loop can run.
    void applicationDidFinishLaunching();
    // Stops listening and the output engine; once.
    void applicationWillTerminate();
    // Someone started HushNow again: show the main window on the current tab.
    bool applicationShouldHandleReopen();

    // --- Actions of the tray icon, its menu, the popover and the hot key ---
    void statusItemClicked();
    void togglePopover();
    void toggleMonitoring();
    void flashOverlay();
    void openScope();
    void openSettings();
    void openWindow();
    void showMain(MainTab tab);
    void refreshStatusItem();
    // Builds the tray menu anew and shows it at the pointer.
    void showMenu();
    QMenu* buildStatusMenu();
    void terminate();

    // --- State ---
    Settings& settings() { return settings_; }
    AudioMonitor& monitor() { return *monitor_; }
    AudioOutput& output() { return *output_; }
    AppNavigation& navigation() { return *navigation_; }
    ListeningPause& pause() { return *pause_; }
    // The verbs other programs send, and the same on the session bus.
    RemoteControl& remote() { return *remote_; }
    BusInterface* busInterface() const { return busInterface_.get(); }
    SignNotifier* signNotifier() const { return signNotifier_.get(); }
    TimetableDriver* timetable() const { return timetable_.get(); }
    OverlayController* overlay() const { return overlay_.get(); }
    HotKey* hotKey() const { return hotKey_.get(); }
    PortalGlobalShortcut* portalShortcut() const { return portalShortcut_.get(); }
    TrayWatcher* trayWatcher() const { return trayWatcher_.get(); }
    // Whether a tray shows HushNow's icon; without one the main window is its home.
    bool hasTray() const;
    StatusItem* statusItem() const { return statusItem_.get(); }
    Popover* popover() const { return popover_.get(); }
    MainWindow* mainWindow() const { return mainWindow_.get(); }
    // The lesson history and what records into it; null when it could not be made.
    LessonStore* lessonStore() const { return lessons_.get(); }
    LessonRecorder* lessonRecorder() const { return recorder_.get(); }
    // The tray menu now open, if any.
    QMenu* openMenu() const { return menu_.data(); }
    // The menu exported to a StatusNotifierItem tray, kept current; null on other trays.
    QMenu* exportedMenu() const { return exportedMenu_.get(); }
    ActivationPolicy activationPolicy() const { return policy_; }
    bool isCpuTimerActive() const { return cpuTimer_.isActive(); }
    // The line the CPU timer writes now.
    std::string cpuLogLine();

signals:
    void activationPolicyChanged(hushnow::ActivationPolicy policy);

private:
    void setUpStatusItem();
    void setUpPopover();
    // The quiet seconds of the lesson going on, for the views.
    std::function<std::optional<double>()> quietSource();
    void setUpHotKey();
    // The X11 grab; under XWayland it fires only while a HushNow window is active.
    void grabX11HotKey(bool underXWayland);
    void logHotKey(bool registered);
    void trayChanged(bool hasTray);
    // The main window is the home while there is no tray: shown if nothing is.
    void showHomeWithoutTray();
    bool keepMainWindowOnClose() const;
    void setActivationPolicy(ActivationPolicy policy);
    void becomeRegularApp();
    void popoverDidClose();
    void windowWillClose();
    void releaseSpectrumClaim();
    StatusMenu::Actions statusMenuActions();
    StatusMenu::State statusMenuState() const;
    void refreshExportedMenu();
    void bringMainWindowForward();
    void createMainWindow();
    void showAbout();
    void settingsNotSaved(const QString& reason);
    void afterLaunchDelay();
    // Runs `action` after `ms` unless this object is gone by then.
    void later(int ms, std::function<void()> action);

    Settings& settings_;
    LaunchOptions options_;
    LaunchAtLogin loginItem_;
    std::function<void()> quit_;
    ProcessLoad processLoad_;

    // Declared so that each goes before what it uses: the output engine
    // outlives the monitor, the monitor outlives every view of it.
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<AudioMonitor> monitor_;
    std::unique_ptr<AppNavigation> navigation_;
    // Pauses that end by themselves, over the monitor.
    std::unique_ptr<ListeningPause> pause_;
    std::unique_ptr<RemoteControl> remote_;
    std::unique_ptr<BusInterface> busInterface_;  // from launch on
    std::unique_ptr<SignNotifier> signNotifier_;
    std::unique_ptr<TimetableDriver> timetable_;  // from launch on
    // The lesson history, recorded from the monitor while it listens.
    std::unique_ptr<LessonStore> lessons_;
    std::unique_ptr<RetentionSync> retention_;  // the setting and the store's retention, the same
    std::unique_ptr<LessonRecorder> recorder_;
    std::unique_ptr<RoomFiguresWriter> roomFigures_;  // idle unless the school turns it on
    // Null when the services bring no device watcher (tests).
    std::unique_ptr<DeviceWatch> deviceWatch_;
    std::unique_ptr<CalibrationWatchdog> calibrationWatchdog_;
    std::unique_ptr<Chime> chime_;  // handed to the sign at launch
    std::unique_ptr<OverlayController> overlay_;
    std::unique_ptr<StatusItem> statusItem_;
    std::unique_ptr<Popover> popover_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<HotKey> hotKey_;
    std::unique_ptr<PortalGlobalShortcut> portalShortcut_;
    std::unique_ptr<TrayWatcher> trayWatcher_;
    QTimer noTrayGrace_;
    QPointer<QMenu> menu_;
    std::unique_ptr<QMenu> exportedMenu_;
    std::optional<StatusMenu::State> exportedMenuState_;  // what the exported menu was filled for
    QString exportedMenuReminder_;
    QTimer cpuTimer_;

    ActivationPolicy policy_ = ActivationPolicy::accessory;
    bool launched_ = false;
    bool firstLaunchPopoverPending_ = false;  // the very first launch found no tray yet
    bool terminated_ = false;
    bool toldSettingsNotSaved_ = false;
};

}  // namespace hushnow
