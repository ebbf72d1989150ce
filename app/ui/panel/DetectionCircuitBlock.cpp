/*
 * Shows a picker for the detection filter mode, a line with the detector's own level, and the
 * trained profile chips. A pick writes the mode to the settings. The settings' change signal then
 * calls showMode, which moves the picker, shows or hides the level line and the chips, and
 * refreshes the level. The panel calls refreshReadout from its clock, and the call returns at once
 * while the line is hidden.
 */
#include "app/audio/LevelReadout.h"
#include "app/ui/panel/DetectionCircuitBlock.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/panel/TrainedProfileChips.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hushnow {

DetectionCircuitBlock::DetectionCircuitBlock(Settings& settings, AudioMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      detector_(new TextLabel({}, TextStyle::caption2, ThemeColor::tertiary)),
      picker_(new SegmentedPicker(segmentTitles<DetectionFilterMode>())),
      chips_(new TrainedProfileChips(monitor.profiles())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* title = new QHBoxLayout;
    title->addWidget(new TextLabel(QStringLiteral("Detection circuit"), TextStyle::caption));
    title->addStretch(1);
    detector_->setMonospaced(TextStyle::caption2);
    // Changes at every refresh: one size, so the panel is not laid out anew.
    detector_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The reserved samples cover both the dBFS and the dB SPL form, so the label's size holds
    // whichever form the level is written in.
    detector_->reserveSizeFor({QStringLiteral("detector -00.0 dBFS"), QStringLiteral("detector 000 dB SPL")});
    title->addWidget(detector_);
    column->addLayout(title);

    picker_->setAccessibleName(QStringLiteral("Detection circuit"));
    column->addWidget(picker_);
    column->addWidget(chips_);

    connect(picker_, &SegmentedPicker::activated, this, [this](int index) {
        // An index that maps to no mode leaves the setting untouched.
        if (const auto mode = segmentValue<DetectionFilterMode>(index)) settings_.setDetectionFilterMode(*mode);
    });
    connect(&settings_, &Settings::detectionFilterModeChanged, this, &DetectionCircuitBlock::showMode);
    SchoolLock::apply(picker_, settings_, SettingsTable::detectionFilterMode.key);
    // Called once so the picker, the level line and the chips match the stored mode before any
    // change signal arrives.
    showMode();
}

void DetectionCircuitBlock::showMode() {
    const DetectionFilterMode mode = settings_.detectionFilterMode();
    picker_->setCurrentIndex(segmentIndex(mode));
    // In the off mode, the full range, the line is hidden because the detector hears what the room
    // readout above already shows.
    detector_->setVisible(mode != DetectionFilterMode::off);
    // The chips appear only for the trained mode, since only then do the profiles decide what the
    // detector hears.
    chips_->setVisible(mode == DetectionFilterMode::trained);
    refreshReadout();
}

void DetectionCircuitBlock::refreshReadout() {
    // While the line is hidden, the snapshot is not even read, so the clock's calls in the off
    // mode cost nothing.
    if (detector_->isHidden()) return;
    detector_->setReservedText(
        "detector " + LevelReadout::detectorLevel(monitor_.snapshot(), settings_).text(LevelReadout::Form::withUnit));
}

// Returns the empty string rather than the last text left in the hidden label.
QString DetectionCircuitBlock::detectorText() const { return detector_->isHidden() ? QString() : detector_->text(); }

}  // namespace hushnow
