#pragma once

#include "app/settings/SettingsTable.h"
#include "app/ui/controls/LabelledSlider.h"

namespace hushnow {

class Settings;

// A labelled slider bound to one number setting: its range is the one the
// settings table declares, it shows the setting as it changes, and the user's
// moves (slider or typed) are stored, kept inside that range.
class SettingSlider : public LabelledSlider {
    Q_OBJECT
public:
    SettingSlider(Settings& settings, const ValueSetting<double>& setting, const QString& label,
                  EditableValue::Format format, SliderScale scale = SliderScale::linear,
                  ValueReadout readout = ValueReadout::editable, QWidget* parent = nullptr);

    // The declared range; a setting without one has no slider.
    static constexpr SettingBounds range(const ValueSetting<double>& setting) { return *setting.bounds; }

    const ValueSetting<double>& setting() const { return setting_; }

private:
    Settings& settings_;
    const ValueSetting<double>& setting_;
    SettingBounds bounds_;
};

}  // namespace hushnow
