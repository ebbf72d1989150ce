#pragma once

#include "app/ui/settings/SettingsSection.h"

#include <QWidget>

class QScrollArea;

namespace hushnow {

class AppNavigation;
class AudioMonitor;
class AudioOutput;
class CalibrationWatchdog;
class DeviceWatch;
class GeneralSection;
class InputSection;
class LaunchAtLogin;
class OverlaySection;
class TimetableSection;
class SegmentedPicker;
class Settings;

// The Settings tab: what is set once rather than tuned while listening, in
// three sections chosen with a segmented control. Every control writes the
// settings store directly; the store and the monitor carry out the rest.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int pickerWidth = 320;
    static constexpr int topPadding = 12;
    static constexpr int formWidth = 520;

    struct Services {
        Settings& settings;
        AudioMonitor& monitor;
        AppNavigation& navigation;
        AudioOutput& output;
        LaunchAtLogin& loginItem;
        // The live device lists; the view makes its own when none is given.
        DeviceWatch* devices = nullptr;
        // What makes a calibration uncertain; the view makes its own over the
        // device lists when none is given.
        CalibrationWatchdog* calibrationWatchdog = nullptr;
    };

    explicit SettingsView(Services services, QWidget* parent = nullptr);

    SettingsSection section() const { return section_; }
    void setSection(SettingsSection section);

    SegmentedPicker* sectionPicker() const { return picker_; }
    InputSection* inputSection() const { return input_; }
    OverlaySection* overlaySection() const { return overlay_; }
    GeneralSection* generalSection() const { return general_; }
    TimetableSection* timetableSection() const { return timetable_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // True while the main window shows the Settings tab.
    bool isLive() const;

private:
    AppNavigation& navigation_;
    SettingsSection section_ = SettingsSection::input;
    SegmentedPicker* picker_;
    QScrollArea* scroll_;
    InputSection* input_;
    OverlaySection* overlay_;
    GeneralSection* general_;
    TimetableSection* timetable_;
};

}  // namespace hushnow
