#pragma once

#include "app/settings/SettingsTable.h"

#include <QWidget>

namespace hushnow {

class AudioMonitor;
class ContinuousSlider;
class EditableValue;
class InfoHint;
class LinkButton;
class Settings;

// The threshold across the whole view: a slider over -100 ... 0 dBFS, the
// value as the readout shows it (dBFS, or dB SPL when calibrated), and a
// shortcut that puts it a little above the room as it sounds now.
class ScopeThresholdRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double lowerDb = SettingsTable::thresholdDb.bounds->lower;
    static constexpr double upperDb = SettingsTable::thresholdDb.bounds->upper;
    static constexpr double roomMarginDb = 4;

    ScopeThresholdRow(Settings& settings, AudioMonitor& monitor, InfoHint* hint, QWidget* parent = nullptr);

    // The threshold "Set to current room" chooses for a room at `envelopeDb`.
    static double roomThreshold(double envelopeDb);
    // The offset between the readout's unit and dBFS: the calibration while
    // the readout is in dB SPL, otherwise 0. A typed number is in the
    // readout's unit, so this much is taken off it before it is stored.
    static double readoutOffsetDb(bool calibrated, double splOffsetDb);

    void setToCurrentRoom();

    ContinuousSlider* slider() const { return slider_; }
    EditableValue* field() const { return field_; }
    LinkButton* roomButton() const { return room_; }

private:
    void showThreshold();
    void showListening();

    Settings& settings_;
    AudioMonitor& monitor_;
    ContinuousSlider* slider_;
    EditableValue* field_;
    LinkButton* room_;
};

}  // namespace hushnow
