/*
 * Builds the threshold control: a title row with the current value, a slider, and a row with the
 * room button and a direction caption. Settings hold the one threshold value, and the slider and
 * the room button only write it. The threshold, calibration and offset change signals redraw the
 * readout and the slider through showThreshold. The monitor's status change enables or disables
 * the room button through showListening, and the constructor calls both once so the widgets match
 * the state from the start.
 */
#include "app/audio/LevelReadout.h"
#include "app/ui/panel/ThresholdBlock.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/ContinuousSlider.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/style/TouchTarget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hushnow {

ThresholdBlock::ThresholdBlock(Settings& settings, AudioMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      value_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)),
      slider_(new ContinuousSlider(lowerDb, upperDb)),
      room_(new LinkButton(QStringLiteral("Set to current room"), TextStyle::caption)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* title = new QHBoxLayout;
    auto* name = new TextLabel(QStringLiteral("Threshold"), TextStyle::subheadline);
    name->setStyle(TextStyle::subheadline, QFont::Medium);
    title->addWidget(name);
    title->addStretch(1);
    value_->setMonospaced(TextStyle::caption);
    title->addWidget(value_);
    column->addLayout(title);

    slider_->setAccessibleName(QStringLiteral("Threshold"));
    // A finger's height to take hold of, the track drawn in its middle.
    slider_->setMinimumHeight(touchTargetSize);
    column->addWidget(slider_);

    auto* below = new QHBoxLayout;
    below->addWidget(room_);
    below->addStretch(1);
    below->addWidget(
        new TextLabel(QStringLiteral("quiet \u2190 \u2192 loud"), TextStyle::caption2, ThemeColor::tertiary));
    column->addLayout(below);

    // The slider only writes the setting; its knob and text come back through thresholdDbChanged
    // and showThreshold, so both are set from the stored value.
    connect(slider_, &ContinuousSlider::valueEdited, this, [this](double v) { settings_.setThresholdDb(v); });
    // Both controls are locked under the threshold's setting key, so the lock for that one setting
    // covers the slider and the room button alike.
    for (QWidget* control : {static_cast<QWidget*>(slider_), static_cast<QWidget*>(room_)})
        SchoolLock::apply(control, settings_, SettingsTable::thresholdDb.key);
    connect(room_, &LinkButton::clicked, this, &ThresholdBlock::setToCurrentRoom);
    connect(&settings_, &Settings::thresholdDbChanged, this, &ThresholdBlock::showThreshold);
    // The readout's unit follows the calibration.
    connect(&settings_, &Settings::isCalibratedChanged, this, &ThresholdBlock::showThreshold);
    connect(&settings_, &Settings::splOffsetDbChanged, this, &ThresholdBlock::showThreshold);
    connect(&monitor_, &AudioMonitor::statusChanged, this, &ThresholdBlock::showListening);
    showThreshold();
    showListening();
}

double ThresholdBlock::roomThreshold(double envelopeDb) {
    // An envelope that is not a number has measured nothing: treat it as silence.
    if (std::isnan(envelopeDb)) return lowerDb;
    // Example: a room at -40 dB gives -36; one at -2 would give 2 and is clamped to upperDb.
    return std::clamp(envelopeDb + roomMarginDb, lowerDb, upperDb);
}

void ThresholdBlock::setToCurrentRoom() {
    // A stopped monitor's level is the silence floor, not the room.
    if (!monitor_.status().isRunning()) return;
    settings_.setThresholdDb(roomThreshold(monitor_.snapshot().envelopeDb));
}

void ThresholdBlock::showListening() {
    const bool running = monitor_.status().isRunning();
    room_->setEnabled(running);
    room_->setToolTip(running ? QString() : QStringLiteral("Start listening to measure the room"));
}

QString ThresholdBlock::valueText() const { return value_->text(); }

void ThresholdBlock::showThreshold() {
    const double t = settings_.thresholdDb();
    value_->setText(LevelReadout::level(t, settings_).text(LevelReadout::Form::withUnit));
    slider_->setValue(t);
    // Copies the readout set two lines up, so this must stay after that setText.
    slider_->setValueText(value_->text());
}

}  // namespace hushnow
