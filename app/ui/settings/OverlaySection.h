/*
 * Declares the overlay settings page: one control per overlay, readout, quiet-lesson and tray
 * setting, each reachable through a getter, and a private refresh that copies Settings into all of
 * them. Settings is held by reference, so it must outlive the section.
 */
#pragma once

#include <QWidget>

class QLineEdit;

class QSpinBox;

namespace hushnow {

class ContinuousSlider;
class ScreenChoiceList;
class SegmentedPicker;
class Settings;
class TextLabel;
class ToggleRow;

// How the sign looks, how levels are written and what the tray shows. Every
// control writes its setting at once and follows it when it changes elsewhere.
class OverlaySection : public QWidget {
    Q_OBJECT
public:
    // This is the floor of the dimming slider and of every value the slider stores. Edits below it
    // are clamped up, so the lowest reads 20%.
    static constexpr double lowestOpacity = 0.2;

    explicit OverlaySection(Settings& settings, QWidget* parent = nullptr);

    // "82%": the dimming as the row shows it (truncated, not rounded).
    static QString opacityText(double opacity);

    QLineEdit* message() const { return message_; }
    ToggleRow* showLevel() const { return showLevel_; }
    ToggleRow* allScreens() const { return allScreens_; }
    ScreenChoiceList* screens() const { return screens_; }
    ToggleRow* highContrast() const { return highContrast_; }
    ToggleRow* chime() const { return chime_; }
    ToggleRow* dismissHint() const { return dismissHint_; }
    ToggleRow* reactive() const { return reactive_; }
    ToggleRow* notify() const { return notify_; }
    ToggleRow* quietOnSign() const { return quietOnSign_; }
    QSpinBox* quietGoal() const { return quietGoal_; }
    ContinuousSlider* dimming() const { return dimming_; }
    TextLabel* dimmingValue() const { return dimmingValue_; }
    SegmentedPicker* readout() const { return readout_; }
    TextLabel* readoutBlurb() const { return readoutBlurb_; }
    ToggleRow* trayLevel() const { return trayLevel_; }
    ToggleRow* trayThreshold() const { return trayThreshold_; }

private:
    // Runs on construction and on each change signal of a setting shown here.
    void refresh();

    Settings& settings_;
    QLineEdit* message_;
    ToggleRow* showLevel_;
    ToggleRow* allScreens_;
    ScreenChoiceList* screens_;
    // The form row around the screen list, set in the constructor and null until then; refresh
    // hides it while the sign is on all screens.
    QWidget* screensRow_ = nullptr;
    ToggleRow* highContrast_;
    ToggleRow* chime_;
    ToggleRow* dismissHint_;
    ToggleRow* reactive_;
    ToggleRow* notify_;
    ToggleRow* quietOnSign_;
    QSpinBox* quietGoal_;
    ContinuousSlider* dimming_;
    TextLabel* dimmingValue_;
    SegmentedPicker* readout_;
    TextLabel* readoutBlurb_;
    ToggleRow* trayLevel_;
    ToggleRow* trayThreshold_;
};

}  // namespace hushnow
