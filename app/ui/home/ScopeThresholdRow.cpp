/*
 * Builds the threshold row: a slider and an editable field over lowerDb to upperDb, and a link
 * that sets the threshold from the room's current level. The slider works on the stored threshold
 * directly. The field shows and takes the value shifted by the SPL offset while calibrated.
 * showThreshold rebuilds the field's format, range and value whenever the threshold, the
 * calibration or the offset changes. showListening enables the room link only while the monitor
 * runs.
 */
#include "app/audio/LevelReadout.h"
#include "app/ui/home/ScopeThresholdRow.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/ContinuousSlider.h"
#include "app/ui/controls/EditableValue.h"
#include "app/ui/controls/InfoHover.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/TextLabel.h"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace hushnow {

ScopeThresholdRow::ScopeThresholdRow(Settings& settings, AudioMonitor& monitor, InfoHint* hint, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      slider_(new ContinuousSlider(lowerDb, upperDb)),
      field_(new EditableValue(settings.thresholdDb(), lowerDb, upperDb, {})),
      room_(new LinkButton(QStringLiteral("Set to current room"), TextStyle::caption)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(14);
    row->addWidget(new TextLabel(QStringLiteral("Threshold"), TextStyle::headline));
    slider_->setAccessibleName(QStringLiteral("Threshold"));
    row->addWidget(slider_, 1);
    field_->setFixedWidth(90);
    row->addWidget(field_);
    row->addWidget(room_);
    // The hint is attached to the whole row, not to a single control.
    info(this, hint, QStringLiteral("Threshold"),
         QStringLiteral("The level where the compressor starts working. It sets the bend in the transfer curve, the "
                        "line across the history, and the level the envelope has to reach, which is why it sits "
                        "above all three rather than inside one of them."));

    // The slider's edit goes straight to Settings. The change signal then calls showThreshold,
    // which sets both the slider and the field.
    connect(slider_, &ContinuousSlider::valueEdited, &settings_, &Settings::setThresholdDb);
    for (QWidget* control :
         {static_cast<QWidget*>(slider_), static_cast<QWidget*>(field_), static_cast<QWidget*>(room_)})
        SchoolLock::apply(control, settings_, SettingsTable::thresholdDb.key);
    // The field holds the number in the readout's unit.
    connect(field_, &EditableValue::valueEdited, this, [this](double shown) {
        // Removes the offset again, so the stored value is uncalibrated. With an offset of 94,
        // typing 60 stores -34, clamped to lowerDb through upperDb.
        const double offset = readoutOffsetDb(settings_.isCalibrated(), settings_.splOffsetDb());
        settings_.setThresholdDb(std::clamp(shown - offset, lowerDb, upperDb));
    });
    connect(room_, &LinkButton::clicked, this, &ScopeThresholdRow::setToCurrentRoom);
    connect(&settings_, &Settings::thresholdDbChanged, this, &ScopeThresholdRow::showThreshold);
    connect(&settings_, &Settings::isCalibratedChanged, this, &ScopeThresholdRow::showThreshold);
    connect(&settings_, &Settings::splOffsetDbChanged, this, &ScopeThresholdRow::showThreshold);
    connect(&monitor_, &AudioMonitor::statusChanged, this, &ScopeThresholdRow::showListening);
    showThreshold();
    showListening();
}

double ScopeThresholdRow::roomThreshold(double envelopeDb) {
    // NaN would pass through std::max and std::min unchanged and reach the setting, so it falls
    // back to the lowest threshold.
    if (std::isnan(envelopeDb)) return lowerDb;
    // The level plus roomMarginDb, clamped into the slider's range.
    return std::min(std::max(envelopeDb + roomMarginDb, lowerDb), upperDb);
}

// Without calibration the field shows the stored number as it is.
double ScopeThresholdRow::readoutOffsetDb(bool calibrated, double splOffsetDb) { return calibrated ? splOffsetDb : 0; }

void ScopeThresholdRow::setToCurrentRoom() {
    // A stopped monitor's level is the silence floor, not the room.
    if (!monitor_.status().isRunning()) return;
    // Applied through Settings; the thresholdDbChanged signal then moves the slider and the field.
    settings_.setThresholdDb(roomThreshold(monitor_.snapshot().envelopeDb));
}

void ScopeThresholdRow::showThreshold() {
    const double t = settings_.thresholdDb();
    slider_->setValue(t);
    const double offset = readoutOffsetDb(settings_.isCalibrated(), settings_.splOffsetDb());
    const Settings* s = &settings_;
    // The format gets the shifted number, so it subtracts the offset to hand LevelReadout the
    // stored level. The offset is captured by value, so it is rebuilt on every change.
    field_->setFormat([s, offset](double shown) {
        return LevelReadout::level(shown - offset, *s).text(LevelReadout::Form::withUnit);
    });
    // The range is shifted too, so the field's limits match the stored lowerDb and upperDb.
    field_->setRange(lowerDb + offset, upperDb + offset);
    field_->setValue(t + offset);
}

void ScopeThresholdRow::showListening() {
    const bool running = monitor_.status().isRunning();
    // The tooltip is cleared while running, since it only explains why the link is disabled.
    room_->setEnabled(running);
    room_->setToolTip(running ? QString() : QStringLiteral("Start listening to measure the room"));
}

}  // namespace hushnow
