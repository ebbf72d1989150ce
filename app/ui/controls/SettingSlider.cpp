/*
 * Builds a LabelledSlider whose limits are the setting's declared bounds, writes each user edit
 * back through the setting's setter after clamping it to those bounds, and follows the setting's
 * changed signal so changes made elsewhere move the slider too.
 */
#include "app/ui/controls/SettingSlider.h"

#include "app/settings/Settings.h"
#include "app/ui/controls/SchoolLock.h"

namespace hushnow {

SettingSlider::SettingSlider(Settings& settings, const ValueSetting<double>& setting, const QString& label,
                             EditableValue::Format format, SliderScale scale, ValueReadout readout, QWidget* parent)
    : LabelledSlider(label, range(setting).lower, range(setting).upper, std::move(format), scale, readout, parent),
      settings_(settings),
      setting_(setting),
      bounds_(range(setting)) {
    // The edit handler captures the setter and a copy of the bounds rather than this, so it reads
    // no members of the slider.
    const auto set = setting.set;
    const SettingBounds bounds = bounds_;
    connect(this, &LabelledSlider::valueEdited, this,
            [&settings, set, bounds](double v) { (settings.*set)(bounds.clamped(v)); });
    connect(&settings_, setting_.changed, this, [this](double v) { setValue(v); });
    // Shows the stored value at once, since the changed connection only covers later changes.
    setValue((settings_.*setting_.get)());
    // A setting the school manages cannot be moved from any of its sliders.
    SchoolLock::apply(this, settings_, setting_.key);
}

}  // namespace hushnow
