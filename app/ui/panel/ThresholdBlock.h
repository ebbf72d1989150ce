#pragma once

#include "app/settings/SettingsTable.h"

#include <QWidget>

namespace hushnow {

class AudioMonitor;
class ContinuousSlider;
class LinkButton;
class Settings;
class TextLabel;

// The threshold: its value, a slider over the popover's narrower range
// (-60 ... 0 dB, see SettingsTable::popoverThresholdDb), and a shortcut that
// puts it a little above the room as it sounds now. Showing a threshold set
// lower elsewhere leaves it alone: the knob rests at the end until moved.
class ThresholdBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr double lowerDb = SettingsTable::popoverThresholdDb.lower;
    static constexpr double upperDb = SettingsTable::popoverThresholdDb.upper;
    // How far above the current room "Set to current room" puts the threshold.
    static constexpr double roomMarginDb = 4;

    ThresholdBlock(Settings& settings, AudioMonitor& monitor, QWidget* parent = nullptr);

    // The threshold "Set to current room" chooses for a room at `envelopeDb`.
    static double roomThreshold(double envelopeDb);

    void setToCurrentRoom();

    QString valueText() const;
    ContinuousSlider* slider() const { return slider_; }
    LinkButton* roomButton() const { return room_; }

private:
    void showThreshold();
    // "Set to current room" only while listening.
    void showListening();

    Settings& settings_;
    AudioMonitor& monitor_;
    TextLabel* value_;
    ContinuousSlider* slider_;
    LinkButton* room_;
};

}  // namespace hushnow
