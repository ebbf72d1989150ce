#pragma once

#include "app/audio/LevelSnapshot.h"

#include <QWidget>

namespace hushnow {

class AudioMonitor;
class SegmentedPicker;
class Settings;
class TextLabel;
class TrainedProfileChips;

// What the detector listens to: the full range, the voice band, a custom band
// or the trained profiles (then with the profile chips). Beside the title,
// while a filter or the profiles are in, the detector's own level: the one
// the threshold is compared with, which the room's level above is not.
class DetectionCircuitBlock : public QWidget {
    Q_OBJECT
public:
    DetectionCircuitBlock(Settings& settings, AudioMonitor& monitor, QWidget* parent = nullptr);

    // Shows the detector's level of the monitor's last published snapshot.
    void refreshReadout();

    SegmentedPicker* picker() const { return picker_; }
    // Empty while hidden (full range).
    QString detectorText() const;
    TrainedProfileChips* chips() const { return chips_; }

private:
    void showMode();

    Settings& settings_;
    AudioMonitor& monitor_;
    TextLabel* detector_;
    SegmentedPicker* picker_;
    TrainedProfileChips* chips_;
};

}  // namespace hushnow
