/*
 * Draws the Settings tab and its calibration panel in many states. SettingsScene wires a
 * PanelScene to silent output, a device watcher fed by ClassroomServer, a calibration watchdog and
 * a launch-at-login item in a scratch folder. Each block builds a fresh scene, changes settings,
 * optionally plays a room, then renders. shootView grows the window until the form fits, and
 * shootCalibration puts the panel alone on a card. ClassroomServer answers from the event loop, so
 * each scene waits briefly after being built.
 */
#include "tools/hushnow-snapshots/SettingsScenes.h"

#include "app/audio/AudioOutput.h"
#include "app/audio/CalibrationWatchdog.h"
#include "app/audio/DeviceWatch.h"
#include "app/platform/LaunchAtLogin.h"
#include "app/platform/PlatformTexts.h"
#include "app/platform/SilentPlaybackEngine.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/settings/CalibrationPanel.h"
#include "app/ui/settings/GeneralSection.h"
#include "app/ui/settings/SettingsView.h"
#include "app/ui/settings/ToggleRow.h"
#include "tools/hushnow-snapshots/PanelScene.h"
#include "tools/hushnow-snapshots/Shots.h"

#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

namespace hushnow::snapshots {

namespace {

class NoDeviceProperties final : public AudioDeviceService {
public:
    std::vector<AudioDeviceRecord> devices() override { return {}; }
    std::optional<std::uint32_t> defaultInputDevice() override { return std::nullopt; }
    std::optional<std::uint32_t> setBufferFrameSize(std::uint32_t, std::uint32_t) override { return std::nullopt; }
    std::optional<std::string> lastError() const override { return std::nullopt; }
};

// A sound server with a classroom's devices, or none at all. It answers
// after start, as a real one does.
class ClassroomServer final : public AudioDeviceWatcher {
public:
    // Writes its own address into `*self` before DeviceWatch takes ownership, so the scene can
    // still reach it.
    explicit ClassroomServer(bool reachable, ClassroomServer** self) : reachable_(reachable) { *self = this; }

    void start(Handlers handlers) override {
        handlers_ = std::move(handlers);
        // The answer is queued for the event loop, so handlers arrive after `start` returns. That
        // is why SettingsScene settles after construction.
        QTimer::singleShot(0, [this] {
            if (reachable_)
                announce();
            else
                handlers_.failed("Connection refused");
        });
    }

    // The server reports the microphone at another volume.
    void setMicrophoneVolume(double volume) {
        volume_ = volume;
        // Only the first input carries `volume_`; the whole list is announced again with it.
        announce();
    }

private:
    void announce() {
        // Six devices: three inputs, one monitor of the built-in output (naming that output as its
        // source), and two outputs with no input channels. The first input and the first output
        // are the defaults.
        handlers_.listed(WatchedAudioDevices{
            {
                {{1, "alsa_input.usb-Blue_Yeti", "Yeti Stereo Microphone", 2, 0}, std::nullopt, volume_},
                {{2, "alsa_input.pci-0000_00_1f.3.analog-stereo", "Built-in Audio Analog Stereo", 2, 0},
                 std::nullopt,
                 1.0},
                {{3, "alsa_input.usb-Focusrite_Scarlett_4i4", "Scarlett 4i4 USB", 4, 0}, std::nullopt, 1.0},
                {{4, "alsa_output.pci-0000_00_1f.3.analog-stereo.monitor", "Monitor of Built-in Audio Analog Stereo", 2,
                  0},
                 "alsa_output.pci-0000_00_1f.3.analog-stereo",
                 1.0},
                {{5, "alsa_output.pci-0000_00_1f.3.analog-stereo", "Built-in Audio Analog Stereo", 0, 2}},
                {{6, "bluez_sink.classroom-speaker", "Classroom Speaker", 0, 2}},
            },
            "alsa_input.usb-Blue_Yeti",
            "alsa_output.pci-0000_00_1f.3.analog-stereo"});
    }

    bool reachable_;
    double volume_ = 0.8;
    Handlers handlers_;
};

// Everything a Settings view needs, on stand-ins, with a room playing.
struct SettingsScene {
    // Members are built in declaration order. `output` uses `properties`, `devices` sets `server`,
    // and `watchdog` needs `room` and `devices`, all declared earlier.
    explicit SettingsScene(bool serverReachable = true)
        : output(std::make_unique<SilentPlaybackEngine>(), properties),
          devices(std::make_unique<ClassroomServer>(serverReachable, &server)),
          watchdog(room.settings(), devices),
          loginItem(folder.filePath("hushnow"), folder.filePath("autostart/hushnow.desktop")) {
        // Writes a small shell script owned and executable by the user, for the launch-at-login
        // item to point at.
        QFile program(folder.filePath("hushnow"));
        if (program.open(QIODevice::WriteOnly)) program.write("#!/bin/sh\n");
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        room.navigation().setSelectedTab(MainTab::settings);
        settle(10);  // the server's first answer
    }

    // Listening to a talking room around `db` dBFS for two seconds.
    void listen(double db) {
        room.monitor().start();
        // 60 ticks are two seconds at 30 per second, wavering ±2 dB around `db`.
        room.play(60, [db](int t) { return db + 2 * std::sin(t / 5.0); });
    }

    SettingsView::Services services() {
        // The device watch and watchdog go in as pointers; the rest as references.
        return {room.settings(), room.monitor(), room.navigation(), output, loginItem, &devices, &watchdog};
    }

    Settings& settings() { return room.settings(); }

    QTemporaryDir folder;
    ClassroomServer* server = nullptr;  // owned by `devices`
    PanelScene room;
    NoDeviceProperties properties;
    AudioOutput output;
    DeviceWatch devices;
    CalibrationWatchdog watchdog;
    LaunchAtLogin loginItem;
};

// The whole view, tall enough that its form needs no scrolling.
void shootView(const QString& name, SettingsScene& scene, SettingsSection section,
               const std::function<void(SettingsView&)>& arrange = {}) {
    SettingsView view(scene.services());
    view.setSection(section);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(900, 740);
    view.show();
    // Settles once so the view lays out before `arrange` acts on it, and once more so its effects
    // show.
    settle(50);
    if (arrange) arrange(view);
    settle(50);
    QWidget* form = view.scrollArea()->widget();
    // Height is the form's height for the viewport width, plus 60; for example, 1200 gives a
    // 900×1260 window. Forms without height-for-width use their size hint.
    view.resize(900, form->heightForWidth(view.scrollArea()->viewport()->width()) > 0
                         ? form->heightForWidth(view.scrollArea()->viewport()->width()) + 60
                         : form->sizeHint().height() + 60);
    settle();
    save(name, &view);
}

void shootCalibration(const QString& name, SettingsScene& scene, const QString& reference = QStringLiteral("70")) {
    // The panel is created with `new` and no parent. Adding it to the card's layout in `shoot`
    // reparents it, so the card deletes it.
    auto* panel = new CalibrationPanel(scene.settings(), scene.room.monitor(), &scene.watchdog);
    panel->setFixedWidth(SettingsView::formWidth);
    panel->referenceField()->setText(reference);
    panel->refresh();
    shoot(name, panel);
}

}  // namespace

void settingsScenes() {
    {
        SettingsScene scene;
        // The four-channel input on channel 1, with processing on and the Bluetooth speaker as
        // output, heard at about -38 dBFS.
        scene.settings().setInputDeviceUID(QStringLiteral("alsa_input.usb-Focusrite_Scarlett_4i4"));
        scene.settings().setInputChannel(1);
        scene.settings().setProcessAudio(true);
        scene.settings().setOutputDeviceUID(QStringLiteral("bluez_sink.classroom-speaker"));
        scene.listen(-38);
        shootView("settings-input", scene, SettingsSection::input);
    }
    {
        SettingsScene scene;
        // Both ids are absent from the server's list, so the pickers show missing devices.
        scene.settings().setInputDeviceUID(QStringLiteral("alsa_input.usb-Samson_Go_Mic"));
        scene.settings().setOutputDeviceUID(QStringLiteral("bluez_sink.old-speaker"));
        shootView("settings-input-missing-device", scene, SettingsSection::input);
    }
    {
        SettingsScene scene;
        // The input is the monitor of the output device, so pass-through would feed back.
        scene.settings().setInputDeviceUID(QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo.monitor"));
        scene.settings().setProcessAudio(true);
        shootView("settings-input-feedback", scene, SettingsSection::input);
    }
    {
        SettingsScene scene(false);
        shootView("settings-input-no-server", scene, SettingsSection::input);
    }
    {
        SettingsScene scene;
        scene.settings().setShowLevelInMenuBar(false);
        shootView("settings-overlay", scene, SettingsSection::overlay);
    }
    {
        // The sign on chosen screens, one of them unplugged, in the high-contrast look.
        SettingsScene scene;
        scene.settings().setOverlayOnAllScreens(false);
        // Screen names separated by '|'.
        scene.settings().setOverlayScreens(QStringLiteral("HDMI-1|EPSON EB-W05"));
        scene.settings().setOverlayHighContrast(true);
        shootView("settings-overlay-chosen-screens", scene, SettingsSection::overlay);
    }
    {
        SettingsScene scene;
        scene.settings().setTimetable(
            QStringLiteral("Mon 08:15-09:00 Maths 7b\nMon 09:05-09:50 Physics 8a\nTue 10:00-10:45 Maths 7b\n"
                           "Wed 08:15-09:00 Maths 7b\nThu 13:00-13:45 Science club"));
        // Only the lessons whose text contains "7b" should pass the filter.
        scene.settings().setTimetableFilter(QStringLiteral("7b"));
        shootView("settings-timetable", scene, SettingsSection::timetable);
    }
    {
        SettingsScene scene;
        scene.settings().setNotifyWhenSignShows(true);
        scene.settings().setShowQuietOnOverlay(true);
        scene.settings().setQuietGoalMinutes(20);
        shootView("settings-overlay-quiet-and-notify", scene, SettingsSection::overlay);
    }
    {
        SettingsScene scene;
        shootView("settings-general", scene, SettingsSection::general);
    }
    {
        // Just after "Reset detector to defaults": Undo offered in place.
        SettingsScene scene;
        shootView("settings-general-undo-reset", scene, SettingsSection::general,
                  [](SettingsView& view) { view.generalSection()->resetDetector(); });
    }
    {
        // The autostart folder cannot be made, and another program holds the shortcut.
        SettingsScene scene;
        // A plain file where the autostart folder belongs, so the folder cannot be made when the
        // toggle is clicked.
        QFile blocker(scene.folder.filePath("autostart"));
        if (blocker.open(QIODevice::WriteOnly)) blocker.write("not a folder");
        blocker.close();
        scene.settings().setHotKeyRegistered(false);
        shootView("settings-general-errors", scene, SettingsSection::general,
                  [](SettingsView& view) { view.generalSection()->launchAtLogin()->toggle()->click(); });
    }
    {
        // XWayland with no shortcut portal: the grab works only in HushNow's own windows.
        SettingsScene scene;
        scene.settings().setHotKeyRegistered(false);
        // The shortcut reach is set globally, so it is put back to `everywhere` after the shot,
        // before later scenes render.
        PlatformTexts::setShortcutReach(ShortcutReach::focusedWindowOnly);
        shootView("settings-general-xwayland", scene, SettingsSection::general);
        PlatformTexts::setShortcutReach(ShortcutReach::everywhere);
    }

    {
        SettingsScene scene;
        // Not listening: no play, so the panel has no level.
        shootCalibration("calibration-not-listening", scene);
    }
    {
        SettingsScene scene;
        // -80 and -1 dBFS show the too-quiet and clipping states; -40 sits in between.
        scene.listen(-80);
        shootCalibration("calibration-too-quiet", scene);
    }
    {
        SettingsScene scene;
        scene.listen(-1);
        shootCalibration("calibration-clipping", scene);
    }
    {
        SettingsScene scene;
        scene.listen(-40);
        shootCalibration("calibration-ready", scene);
    }
    {
        SettingsScene scene;
        scene.listen(-40);
        // 1e400 is beyond a double's range (about 1.8e308), so the reference is refused.
        shootCalibration("calibration-refused", scene, QStringLiteral("1e400"));
    }
    {
        SettingsScene scene;
        scene.listen(-40);
        scene.settings().setSplOffsetDb(110);
        scene.settings().setIsCalibrated(true);
        shootCalibration("calibration-calibrated", scene);
    }
    {
        // Calibrated, then the microphone's volume was turned down behind the user's back.
        SettingsScene scene;
        scene.listen(-40);
        scene.settings().setSplOffsetDb(110);
        scene.settings().setIsCalibrated(true);
        // The volume drops from the server's 0.8 to 0.5 after calibration, and the list is
        // announced again.
        scene.server->setMicrophoneVolume(0.5);
        shootCalibration("calibration-uncertain", scene);
    }
}

}  // namespace hushnow::snapshots
