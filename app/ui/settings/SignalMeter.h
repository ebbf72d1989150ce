#pragma once

#include <QWidget>

namespace hushnow {

class AudioMonitor;
class MeterView;
class Settings;
class SymbolLabel;
class TextLabel;

// A live check that sound arrives on the chosen input: whether there is
// signal, the unfiltered level with its held peak, and a meter against the
// threshold. It shows the raw envelope (weighted, not band-filtered), what
// the microphone gives rather than what the detector makes of it.
class SignalMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr double floorDb = -60;

    SignalMeter(Settings& settings, AudioMonitor& monitor, QWidget* parent = nullptr);

    TextLabel* statusText() const { return status_; }
    SymbolLabel* statusSymbol() const { return symbol_; }
    TextLabel* levelText() const { return level_; }
    TextLabel* peakText() const { return peak_; }
    MeterView* meter() const { return meter_; }

    // Redraws from the monitor's current snapshot.
    void refresh();

private:
    Settings& settings_;
    AudioMonitor& monitor_;
    SymbolLabel* symbol_;
    TextLabel* status_;
    TextLabel* level_;
    TextLabel* peak_;
    MeterView* meter_;
};

}  // namespace hushnow
