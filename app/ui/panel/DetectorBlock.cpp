/*
 * Shows the detector mode picker with a wrapped line that describes the chosen mode. A pick writes
 * the mode to the settings. modeChanged then calls showMode, which updates the picker and the line
 * together, so the view follows the setting whoever changes it.
 */
#include "app/ui/panel/DetectorBlock.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ValueFormats.h"

#include <QVBoxLayout>

namespace hushnow {

DetectorBlock::DetectorBlock(Settings& settings, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      picker_(new SegmentedPicker(segmentTitles<DetectorMode>())),
      blurb_(new TextLabel({}, TextStyle::caption2, ThemeColor::secondary)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    picker_->setTitle(QStringLiteral("Detector"));
    picker_->setAccessibleName(QStringLiteral("Detector"));
    column->addWidget(picker_);
    blurb_->setWordWrap(true);
    column->addWidget(blurb_);

    connect(picker_, &SegmentedPicker::activated, this, [this](int index) {
        // An index that maps to no mode leaves the setting untouched.
        if (const auto mode = segmentValue<DetectorMode>(index)) settings_.setMode(*mode);
    });
    connect(&settings_, &Settings::modeChanged, this, &DetectorBlock::showMode);
    SchoolLock::apply(picker_, settings_, SettingsTable::mode.key);
    // Fills the picker and the line from the stored mode before any signal arrives.
    showMode();
}

QString DetectorBlock::blurbText() const { return blurb_->text(); }

void DetectorBlock::showMode() {
    const DetectorMode mode = settings_.mode();
    picker_->setCurrentIndex(segmentIndex(mode));
    // The line is rewritten on every mode change, and its height may change with it because it
    // wraps.
    blurb_->setText(ValueFormats::text(blurb(mode)));
}

}  // namespace hushnow
