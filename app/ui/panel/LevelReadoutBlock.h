#pragma once

#include "app/audio/LevelReadout.h"
#include "app/audio/LevelSnapshot.h"

#include <QWidget>

namespace hushnow {

class AudioMonitor;
class GainReductionMeter;
class MeterView;
class RollingText;
class Settings;
class TextLabel;

// The control panel's live level: the room's level (before the band filter
// or trained profiles) in large rolling digits with the detector mode, the
// held peak and the detector's distance from the threshold; the detector's
// level meter against the threshold; and the would-be gain reduction.
class LevelReadoutBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr double meterFloorDb = -60;
    static constexpr double reductionFullScaleDb = 24;

    LevelReadoutBlock(Settings& settings, AudioMonitor& monitor, QWidget* parent = nullptr);

    // "over by -12.5 dB": the envelope's distance above the threshold.
    static QString overByText(double envelopeDb, double thresholdDb);

    // Shows the monitor's last published snapshot.
    void refresh();
    void showSnapshot(const LevelSnapshot& snapshot);

    RollingText* levelText() const { return level_; }
    // What levelText() says, as a number.
    const LevelReadout& levelReadout() const { return levelReadout_; }
    QString modeText() const;
    QString peakText() const;
    QString overByText() const;
    TextLabel* overByLabel() const { return overBy_; }
    QString reductionText() const;
    MeterView* meter() const { return meter_; }
    GainReductionMeter* reductionMeter() const { return reduction_; }

private:
    Settings& settings_;
    AudioMonitor& monitor_;
    RollingText* level_;
    TextLabel* mode_;
    TextLabel* peak_;
    TextLabel* overBy_;
    MeterView* meter_;
    GainReductionMeter* reduction_;
    TextLabel* reductionValue_;
    LevelReadout levelReadout_;
};

}  // namespace hushnow
