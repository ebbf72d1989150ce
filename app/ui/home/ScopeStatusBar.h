#pragma once

#include "app/audio/LevelReadout.h"
#include "app/audio/LevelSnapshot.h"
#include "app/audio/MonitorStatus.h"

#include <QWidget>

namespace hushnow {

class AudioMonitor;
class GainReductionMeter;
class ListeningPause;
class PauseButton;
class QuietLine;
class MeterView;
class Settings;
class SymbolLabel;
class TextLabel;
class ToggleSwitch;

// The live line under the preset bar: status symbol, room level and status,
// threshold, distance and peak, the level meter, the gain reduction and the
// listening switch. The room's level is before the band filter or trained
// profiles; the threshold, the distance from it and the meter are the
// detector's, which is what is compared.
class ScopeStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double noSignalDb = -100;

    ScopeStatusBar(Settings& settings, AudioMonitor& monitor, QWidget* parent = nullptr);

    // The status line. "No signal" is judged on the unfiltered level, so a
    // band filter over a hum does not call a working input silent.
    // While a pause with an end is on, `pausedText` ("Paused until 10:45") instead of "Paused".
    static QString statusLine(const MonitorStatus& status, bool triggered, const LevelSnapshot& snapshot,
                              const QString& pausedText = {});

    // Shows the pause button and the pause's deadline.
    void setPause(ListeningPause* pause);
    PauseButton* pauseButton() const { return pauseButton_; }
    QuietLine* quietLine() const { return quiet_; }

    void refresh();

    QString statusText() const;
    QString roomText() const;
    // What roomText() says, as a number.
    const LevelReadout& roomReadout() const { return roomReadout_; }
    QString thresholdText() const;
    QString distanceText() const;
    ToggleSwitch* listeningSwitch() const { return toggle_; }

private:
    Settings& settings_;
    AudioMonitor& monitor_;
    SymbolLabel* symbol_;
    TextLabel* room_;
    TextLabel* status_;
    TextLabel* threshold_;
    TextLabel* distance_;
    TextLabel* peak_;
    MeterView* meter_;
    GainReductionMeter* reduction_;
    TextLabel* reductionText_;
    PauseButton* pauseButton_;
    ToggleSwitch* toggle_;
    LevelReadout roomReadout_;
    QuietLine* quiet_;
    ListeningPause* pause_ = nullptr;
};

}  // namespace hushnow
