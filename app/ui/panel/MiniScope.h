#pragma once

#include <QWidget>

namespace hushnow {

class AudioMonitor;
class LevelScopeGraph;
class Settings;
class SpectrumGraph;

// The control panel's small scopes: the recent level history over the
// threshold and the current spectrum with the detector's listening band.
// Each refresh takes the history, analyses the display spectrum once and
// redraws both.
class MiniScope : public QWidget {
    Q_OBJECT
public:
    static constexpr int levelHeight = 74;
    static constexpr int spectrumHeight = 56;

    MiniScope(Settings& settings, AudioMonitor& monitor, QWidget* parent = nullptr);

    void refresh();

    LevelScopeGraph* levelGraph() const { return level_; }
    SpectrumGraph* spectrumGraph() const { return spectrum_; }
    // Whether the last refresh had a spectrum to show.
    bool hadSpectrum() const { return hadSpectrum_; }

private:
    AudioMonitor& monitor_;
    LevelScopeGraph* level_;
    SpectrumGraph* spectrum_;
    bool hadSpectrum_ = false;
};

}  // namespace hushnow
