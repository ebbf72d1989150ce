#include "app/monitoring/RoomFiguresWriter.h"
#include "app/settings/SettingsTable.h"
#include "app/shell/AppDelegate.h"

#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/audio/CalibrationWatchdog.h"
#include "app/audio/DeviceWatch.h"
#include "app/history/LessonRecorder.h"
#include "app/history/LessonStore.h"
#include "app/history/RetentionSync.h"
#include "app/overlay/OverlayController.h"
#include "app/platform/CpuLogLine.h"
#include "app/platform/Diagnostics.h"
#include "app/platform/NotificationCenter.h"
#include "app/platform/PlatformTexts.h"
#include "app/platform/desktop/DesktopSessionType.h"
#include "app/platform/desktop/HotKey.h"
#include "app/platform/desktop/PortalGlobalShortcut.h"
#include "app/platform/desktop/TrayWatcher.h"
#include "app/platform/desktop/VirtualKeys.h"
#include "app/schedule/ListeningPause.h"
#include "app/schedule/TimetableDriver.h"
#include "app/settings/Settings.h"
#include "app/shell/BusInterface.h"
#include "app/shell/ContentZoom.h"
#include "app/shell/MainMenu.h"
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Popover.h"
#include "app/shell/RemoteControl.h"
#include "app/shell/SignNotifier.h"
#include "app/shell/StatusItem.h"
#include "app/shell/StatusMenu.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/panel/ControlPanelView.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcessEnvironment>

namespace hushnow {

AppDelegate::AppDelegate(AppServices services, LaunchOptions options, QObject* parent)
    : QObject(parent),
      settings_(*services.settings),
      options_(std::move(options)),
      loginItem_(std::move(services.loginItem)),
      quit_(std::move(services.quit)),
      output_(std::make_unique<AudioOutput>(std::move(services.playbackEngine), *services.devices)),
      monitor_(std::make_unique<AudioMonitor>(settings_, std::move(services.captureEngine), *services.permission,
                                              *services.devices, *services.clock, services.profilesFolder)),
      navigation_(std::make_unique<AppNavigation>()),
      pause_(std::make_unique<ListeningPause>(*monitor_, settings_)),
      remote_(std::make_unique<RemoteControl>(*monitor_, *pause_, settings_)),
      lessons_(std::make_unique<LessonStore>()),
      retention_(std::make_unique<RetentionSync>(settings_, *lessons_)),
      recorder_(std::make_unique<LessonRecorder>(*monitor_, *lessons_, *services.clock)),
      roomFigures_(std::make_unique<RoomFiguresWriter>(*monitor_, settings_)),
      chime_(std::move(services.chime)) {
    // A sound server that restarts (an update, a crash) is waited for, and a
    // microphone or output unplugged mid-lesson is stood in for by the default.
    monitor_->keepListeningThroughFaults();
    if (services.deviceWatcher) {
        deviceWatch_ = std::make_unique<DeviceWatch>(std::move(services.deviceWatcher));
        calibrationWatchdog_ = std::make_unique<CalibrationWatchdog>(settings_, *deviceWatch_);
        // An unplugged microphone plugged back in is listened to again.
        connect(deviceWatch_.get(), &DeviceWatch::devicesChanged, monitor_.get(), &AudioMonitor::returnToChosenInput);
        // And pass-through's output, likewise.
        connect(deviceWatch_.get(), &DeviceWatch::devicesChanged, output_.get(), &AudioOutput::returnToChosenOutput);
    }
    cpuTimer_.setInterval(cpuLogIntervalMs);
    connect(&cpuTimer_, &QTimer::timeout, this, [this] { Diagnostics::log(cpuLogLine()); });
    noTrayGrace_.setSingleShot(true);
    noTrayGrace_.setInterval(trayGraceMs);
    connect(&noTrayGrace_, &QTimer::timeout, this, &AppDelegate::showHomeWithoutTray);
}

AppDelegate::~AppDelegate() {
    busInterface_.reset();
    signNotifier_.reset();
    timetable_.reset();
    settings_.preferences().setWriteFailureHandler(nullptr);
    monitor_->setOnTriggerChange(nullptr);
    delete menu_.data();
    if (statusItem_) statusItem_->setExportedMenu(nullptr);
    exportedMenu_.reset();
    hotKey_.reset();
    portalShortcut_.reset();
    popover_.reset();
    mainWindow_.reset();
}

void AppDelegate::later(int ms, std::function<void()> action) {
    // `this` as the context: the call is dropped once the delegate is gone.
    QTimer::singleShot(ms, this, std::move(action));
}

// --- Launch and termination ---

void AppDelegate::applicationDidFinishLaunching() {
    if (launched_) return;
    launched_ = true;

    // 1. Only the tray icon until a window opens.
    setActivationPolicy(ActivationPolicy::accessory);
    // 2. Pass-through goes to the output engine.
    monitor_->setOutput(output_.get());
    // 3. The sign reads the monitor.
    AudioMonitor* monitor = monitor_.get();
    overlay_ = std::make_unique<OverlayController>(
        settings_,
        OverlaySource{[monitor] { return monitor->snapshot(); }, [monitor] { return monitor->isTriggered(); },
                      [monitor](QObject* context, std::function<void()> slot) {
                          return QObject::connect(monitor, &AudioMonitor::published, context, std::move(slot));
                      },
                      1000.0 / AudioMonitor::publishingIntervalMs, quietSource()},
        std::move(chime_));
    // 4. The trigger puts the sign up (when the sign is on) and takes it down.
    QPointer<AppDelegate> self(this);
    monitor_->setOnTriggerChange([self](bool on) {
        if (!self || !self->overlay_) return;
        if (self->settings_.showSign() && on)
            self->overlay_->show();
        else
            self->overlay_->hide(true);
    });
    // 5. The tray icon.
    setUpStatusItem();
    // 6, 7.
    setUpPopover();
    setUpHotKey();
    // 8. Its readout follows the level.
    statusItem_->startReadoutTimer();
    // 9. And every change of what it shows, at once.
    const auto refreshSoon = [this] {
        QMetaObject::invokeMethod(this, &AppDelegate::refreshStatusItem, Qt::QueuedConnection);
    };
    connect(monitor_.get(), &AudioMonitor::statusChanged, this, refreshSoon);
    connect(monitor_.get(), &AudioMonitor::isTriggeredChanged, this, refreshSoon);
    connect(&settings_, &Settings::showLevelInMenuBarChanged, this, refreshSoon);
    connect(pause_.get(), &ListeningPause::changed, this, refreshSoon);
    // A settings file that cannot be written (full disk, read-only folder)
    // is said once; the values are kept and written when it can be.
    settings_.preferences().setWriteFailureHandler([self](const QString& reason) {
        if (self) self->settingsNotSaved(reason);
    });
    // Dashboards and scripts on the session bus; without a bus, or with the
    // name taken, HushNow goes on without.
    signNotifier_ = std::make_unique<SignNotifier>(*remote_, settings_, QDBusConnection::sessionBus());
    busInterface_ = std::make_unique<BusInterface>(*remote_);
    if (!busInterface_->publish(QDBusConnection::sessionBus()))
        Diagnostics::log(QStringLiteral("not on the session bus: ") +
                         QDBusConnection::sessionBus().lastError().message());
    // 10. The setting mirrors the desktop's autostart entry.
    settings_.setLaunchAtLogin(loginItem_.status() == LoginItemStatus::enabled);
    // 11. Listening resumes where the last run left it.
    if (settings_.isMonitoring() || options_.listen) monitor_->start();
    // The timetable, where there is one: a period going on now listens, and
    // each period is a lesson of its own, named after it.
    timetable_ = std::make_unique<TimetableDriver>(*monitor_, *pause_, settings_);
    recorder_->setLessonName([self] {
        if (!self || !self->timetable_) return QString();
        const std::optional<PeriodOccurrence> period = self->timetable_->current();
        return period ? period->period.name : QString();
    });
    connect(timetable_.get(), &TimetableDriver::periodStarted, this, [this] { recorder_->startNewLesson(); });
    connect(timetable_.get(), &TimetableDriver::periodEnded, this, [this] { recorder_->endLesson(); });
    connect(timetable_.get(), &TimetableDriver::periodStarted, this, &AppDelegate::refreshStatusItem);
    connect(timetable_.get(), &TimetableDriver::periodEnded, this, &AppDelegate::refreshStatusItem);
    timetable_->start();
    // 12. The command line.
    if (options_.scope) later(mainWindowDelayMs, [this] { showMain(MainTab::home); });
    if (options_.logCpu) cpuTimer_.start();
    if (options_.testTone) later(testToneDelayMs, [this] { output_->testTone(); });
    if (options_.window) later(mainWindowDelayMs, [this] { showMain(MainTab::home); });
    // 13. The very first launch shows what HushNow is.
    Preferences& preferences = settings_.preferences();
    const bool firstLaunch = !preferences.flag(launchedBeforeKey).value_or(false);
    if (firstLaunch) preferences.setFlag(launchedBeforeKey, true);
    later(firstLaunchPopoverDelayMs, [this, firstLaunch] {
        if (!firstLaunch) return;
        // A tray that comes later shows it then.
        firstLaunchPopoverPending_ = !(hasTray() && statusItem_->isInTray());
        if (!firstLaunchPopoverPending_ && !popover_->isShown()) togglePopover();
    });
    // Without a tray HushNow could not be reached but through its window;
    // trays start late at login, so the window waits a while for one.
    if (!hasTray()) noTrayGrace_.start();
}

bool AppDelegate::hasTray() const { return trayWatcher_ && trayWatcher_->hasTray(); }

void AppDelegate::trayChanged(bool hasTray) {
    Diagnostics::log(hasTray ? "a system tray appeared" : "the system tray went away");
    if (hasTray) {
        noTrayGrace_.stop();
        // Qt docks the icon into the new tray by itself; show() makes sure.
        if (statusItem_) statusItem_->show();
        if (firstLaunchPopoverPending_) {
            firstLaunchPopoverPending_ = false;
            later(firstLaunchPopoverDelayMs, [this] {
                if (statusItem_->isInTray() && !popover_->isShown()) togglePopover();
            });
        }
        return;
    }
    if (!noTrayGrace_.isActive()) noTrayGrace_.start();
}

void AppDelegate::showHomeWithoutTray() {
    if (hasTray() || terminated_) return;
    if (mainWindow_ && mainWindow_->isVisible()) return;
    Diagnostics::log("no system tray: showing the window instead");
    showMain(navigation_->selectedTab());
}

bool AppDelegate::keepMainWindowOnClose() const {
    // With no tray, a listening HushNow must stay on screen somewhere: the
    // window goes to the task bar instead of away.
    return !hasTray() && monitor_->status().isRunning();
}

void AppDelegate::applicationWillTerminate() {
    if (terminated_) return;
    terminated_ = true;
    if (mainWindow_ && mainWindow_->isVisible()) mainWindow_->saveFrame();
    // Stopping would record that listening was switched off; quitting is not
    // switching off, and the next launch should listen again if this one did.
    const bool wasMonitoring = settings_.isMonitoring();
    monitor_->stop();
    if (settings_.isMonitoring() != wasMonitoring) settings_.setIsMonitoring(wasMonitoring);
    output_->setTargetAmplitude(0);
    output_->setIsAuditioning(false);
    output_->stop();
}

bool AppDelegate::applicationShouldHandleReopen() {
    showMain(navigation_->selectedTab());
    return true;
}

void AppDelegate::terminate() {
    // The school may keep HushNow running; the session's end still ends it.
    if (!settings_.allowQuit() && settings_.isLocked(SettingsTable::allowQuit.key)) {
        Diagnostics::log("quitting is not allowed by the school's settings");
        return;
    }
    if (quit_) quit_();
}

// --- Tray icon ---

void AppDelegate::setUpStatusItem() {
    trayWatcher_ = std::make_unique<TrayWatcher>();
    connect(trayWatcher_.get(), &TrayWatcher::hasTrayChanged, this, &AppDelegate::trayChanged);
    statusItem_ = std::make_unique<StatusItem>(settings_, *monitor_);
    statusItem_->setPause(pause_.get());
    connect(statusItem_.get(), &StatusItem::clicked, this, &AppDelegate::statusItemClicked);
    connect(statusItem_.get(), &StatusItem::menuRequested, this, &AppDelegate::showMenu);
    if (statusItem_->exportsMenu()) {
        // Such trays show the menu from the exported copy, not from a popup of ours.
        exportedMenu_ = std::make_unique<QMenu>();
        refreshExportedMenu();
        statusItem_->setExportedMenu(exportedMenu_.get());
    }
    statusItem_->show();
}

void AppDelegate::refreshStatusItem() {
    if (!statusItem_) return;
    statusItem_->refresh();
    refreshExportedMenu();
}

void AppDelegate::refreshExportedMenu() {
    if (!exportedMenu_) return;
    const StatusMenu::State state = statusMenuState();
    const QString reminder = PlatformTexts::shortcutReminder();
    if (state == exportedMenuState_ && reminder == exportedMenuReminder_) return;
    exportedMenuState_ = state;
    exportedMenuReminder_ = reminder;
    StatusMenu::fill(exportedMenu_.get(), state, statusMenuActions());
}

void AppDelegate::statusItemClicked() { togglePopover(); }

StatusMenu::Actions AppDelegate::statusMenuActions() {
    QPointer<AppDelegate> self(this);
    const auto call = [self](void (AppDelegate::*action)()) {
        return [self, action] {
            if (self) (self.data()->*action)();
        };
    };
    return {call(&AppDelegate::toggleMonitoring),
            [self] {
                if (self) self->pause_->pauseFor(ListeningPause::shortPause);
            },
            [self] {
                if (self) self->pause_->pauseForLesson();
            },
            [self] {
                if (self) self->pause_->pauseUntilResumed();
            },
            call(&AppDelegate::flashOverlay),
            call(&AppDelegate::openWindow),
            call(&AppDelegate::openSettings),
            call(&AppDelegate::terminate)};
}

StatusMenu::State AppDelegate::statusMenuState() const {
    return {monitor_->status().isRunning(), pause_->canPauseForLesson(), pause_->statusText()};
}

QMenu* AppDelegate::buildStatusMenu() { return StatusMenu::build(statusMenuState(), statusMenuActions()); }

void AppDelegate::showMenu() {
    if (menu_) menu_->close();
    menu_ = buildStatusMenu();
    const QRect icon = statusItem_ ? statusItem_->geometry() : QRect();
    menu_->popup(icon.isEmpty() ? QCursor::pos() : icon.bottomLeft() + QPoint(0, 1));
}

// --- Popover ---

void AppDelegate::setUpPopover() {
    QPointer<AppDelegate> self(this);
    ControlPanelView::Actions actions{
        [self] {
            if (self) self->showMain(MainTab::settings);
        },
        [self] {
            if (self) self->showMain(MainTab::home);
        },
        [self] {
            if (!self) return;
            self->popover_->performClose();
            self->overlay_->flash(flashSeconds);
        },
        [self] {
            if (self) self->terminate();
        },
    };
    auto* panel = new ControlPanelView(settings_, *monitor_, *navigation_, std::move(actions));
    panel->setPause(pause_.get());
    panel->setQuietSource(quietSource());
    popover_ = std::make_unique<Popover>(panel);
    connect(popover_.get(), &Popover::closed, this, &AppDelegate::popoverDidClose);
}

std::function<std::optional<double>()> AppDelegate::quietSource() {
    QPointer<AppDelegate> self(this);
    return [self]() -> std::optional<double> {
        if (!self || !self->recorder_) return std::nullopt;
        return self->recorder_->quietSeconds();
    };
}

void AppDelegate::togglePopover() {
    if (!statusItem_ || !popover_) return;
    if (popover_->isShown()) {
        navigation_->setIsPopoverShown(false);
        releaseSpectrumClaim();
        popover_->performClose();
        return;
    }
    navigation_->setIsPopoverShown(true);
    // The popover shows the spectrum; the analyser runs while someone looks.
    monitor_->addSpectrumClient();
    popover_->showAt(statusItem_->geometry(), QCursor::pos());
}

void AppDelegate::popoverDidClose() {
    // Closed by a click elsewhere (not through togglePopover): the claim is
    // still ours to give back, once.
    if (!navigation_->isPopoverShown()) return;
    navigation_->setIsPopoverShown(false);
    releaseSpectrumClaim();
}

void AppDelegate::releaseSpectrumClaim() { monitor_->removeSpectrumClient(); }

// --- Hot key and notifications ---

void AppDelegate::setUpHotKey() {
    connect(&NotificationCenter::shared(), &NotificationCenter::hushNowTestOverlay, this, &AppDelegate::flashOverlay);
    const bool wayland = DesktopSessionType::isWayland(QProcessEnvironment::systemEnvironment());
    if (!wayland) {
        grabX11HotKey(false);
        return;
    }
    // A Wayland desktop hands out global shortcuts through its portal, and
    // may ask the user first; until it answers, none is promised.
    PlatformTexts::setShortcutReach(ShortcutReach::pending);
    settings_.setHotKeyRegistered(false);
    portalShortcut_ = std::make_unique<PortalGlobalShortcut>(QStringLiteral("toggle-listening"),
                                                             QStringLiteral("Start and pause listening"),
                                                             QStringLiteral("CTRL+ALT+SHIFT+LOGO+q"));
    connect(portalShortcut_.get(), &PortalGlobalShortcut::activated, this, &AppDelegate::toggleMonitoring);
    connect(portalShortcut_.get(), &PortalGlobalShortcut::bound, this, [this](const QString& keys) {
        PlatformTexts::setShortcutReach(ShortcutReach::everywhere, keys);
        settings_.setHotKeyRegistered(true);
        logHotKey(true);
        refreshStatusItem();
    });
    connect(portalShortcut_.get(), &PortalGlobalShortcut::failed, this, [this](const QString& reason) {
        Diagnostics::log(QStringLiteral("global shortcut portal: ") + reason);
        if (PortalGlobalShortcut* portal = portalShortcut_.release()) portal->deleteLater();
        grabX11HotKey(true);
        refreshStatusItem();
    });
    portalShortcut_->bind();
}

void AppDelegate::grabX11HotKey(bool underXWayland) {
    QPointer<AppDelegate> self(this);
    hotKey_ = HotKey::create(VirtualKeys::keyQ, VirtualKeys::allModifiers, [self] {
        if (self) self->toggleMonitoring();
    });
    const ShortcutReach reach = !hotKey_        ? ShortcutReach::none
                                : underXWayland ? ShortcutReach::focusedWindowOnly
                                                : ShortcutReach::everywhere;
    PlatformTexts::setShortcutReach(reach);
    settings_.setHotKeyRegistered(reach == ShortcutReach::everywhere);
    logHotKey(reach == ShortcutReach::everywhere);
}

void AppDelegate::logHotKey(bool registered) {
    // The why first: the launch line ends with the bare outcome.
    if (!registered) Diagnostics::log(PlatformTexts::shortcutStatus());
    Diagnostics::log(QStringLiteral("launched. hotkey ") + PlatformTexts::shortcut() + QStringLiteral(" registered=") +
                     (registered ? QStringLiteral("true") : QStringLiteral("false")));
}

void AppDelegate::toggleMonitoring() {
    if (monitor_->status().isRunning())
        monitor_->stop();
    else
        monitor_->start();
}

void AppDelegate::flashOverlay() {
    if (overlay_) overlay_->flash(flashSeconds);
}

// --- Main window ---

void AppDelegate::openScope() { showMain(MainTab::home); }

void AppDelegate::openSettings() { showMain(MainTab::settings); }

void AppDelegate::openWindow() { showMain(MainTab::home); }

void AppDelegate::showMain(MainTab tab) {
    if (popover_ && popover_->isShown()) popover_->performClose();
    navigation_->setSelectedTab(tab);
    if (mainWindow_) {
        becomeRegularApp();
        bringMainWindowForward();
        return;
    }
    createMainWindow();
    becomeRegularApp();
    bringMainWindowForward();
    // The tab view settles after it first appears; say the tab again then.
    later(0, [this, tab] { navigation_->setSelectedTab(tab); });
    later(secondTabAssignmentMs, [this, tab] { navigation_->setSelectedTab(tab); });
}

void AppDelegate::createMainWindow() {
    QPointer<AppDelegate> self(this);
    auto* view = new MainView(MainViewServices{settings_, *monitor_, *navigation_, *output_, loginItem_,
                                               [self] {
                                                   if (self) self->flashOverlay();
                                               },
                                               lessons_.get(), deviceWatch_.get(), calibrationWatchdog_.get(),
                                               pause_.get(), quietSource()});
    mainWindow_ = std::make_unique<MainWindow>(settings_.preferences(), view);
    new ContentZoom(*mainWindow_, settings_, ContentZoom::desktopTextScale(), mainWindow_.get());
    mainWindow_->restoreFrame();
    mainWindow_->setKeepOnClose([self] { return self && self->keepMainWindowOnClose(); });
    connect(mainWindow_.get(), &MainWindow::closing, this, &AppDelegate::windowWillClose);
}

void AppDelegate::bringMainWindowForward() {
    if (mainWindow_->isMinimized())
        mainWindow_->showNormal();
    else
        mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void AppDelegate::becomeRegularApp() {
    if (policy_ == ActivationPolicy::regular) return;
    setActivationPolicy(ActivationPolicy::regular);
    // The menu bar belongs to the window here and stays with it.
    if (!mainWindow_ || !mainWindow_->menuBar()->actions().isEmpty()) return;
    QPointer<AppDelegate> self(this);
    MainMenu::install(*mainWindow_, {
                                        [self] {
                                            if (self) self->showAbout();
                                        },
                                        [self] {
                                            if (self && self->mainWindow_) self->mainWindow_->close();
                                        },
                                        [self] {
                                            if (self) self->terminate();
                                        },
                                    });
}

void AppDelegate::windowWillClose() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            setActivationPolicy(ActivationPolicy::accessory);
            // Without a tray nothing would be left on screen to reach a
            // program that is not listening: closing its home ends it.
            if (!hasTray() && !monitor_->status().isRunning()) {
                Diagnostics::log("window closed with no system tray: quitting");
                terminate();
            }
        },
        Qt::QueuedConnection);
}

void AppDelegate::setActivationPolicy(ActivationPolicy policy) {
    if (policy_ == policy) return;
    policy_ = policy;
    emit activationPolicyChanged(policy);
}

void AppDelegate::showAbout() {
    QMessageBox::about(mainWindow_.get(), QStringLiteral("About HushNow"),
                       QStringLiteral("<b>HushNow</b> %1<p>Listens to the room and puts a sign over the screens "
                                      "when it has been too loud for long enough.</p>")
                           .arg(QCoreApplication::applicationVersion()));
}

void AppDelegate::settingsNotSaved(const QString& reason) {
    if (terminated_ || toldSettingsNotSaved_) return;
    toldSettingsNotSaved_ = true;
    const QString title = QStringLiteral("Settings not saved");
    const QString text = QStringLiteral(
                             "HushNow cannot save its settings (%1). Your changes are kept and saved as "
                             "soon as the disk has room or the folder can be written again.")
                             .arg(reason);
    if (hasTray() && statusItem_ && statusItem_->isInTray()) {
        statusItem_->trayIcon().showMessage(title, text, QSystemTrayIcon::Warning);
        return;
    }
    // Not modal: listening and the sign go on while it is up.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, mainWindow_.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

// --- Diagnostics ---

std::string AppDelegate::cpuLogLine() {
    CpuLogLine line;
    line.cpuPercent = processLoad_.cpuPercent();
    line.tab = std::string(rawValue(navigation_->selectedTab()));
    line.windowVisible = mainWindow_ && mainWindow_->isVisible() && !mainWindow_->isMinimized();
    line.status = logText(monitor_->status());
    line.bufferFrames = monitor_->lastBufferFrames();
    line.callbacksPerSecond = monitor_->callbacksPerSecond();
    line.channels = monitor_->inputChannels();
    return line.text();
}

}  // namespace hushnow
