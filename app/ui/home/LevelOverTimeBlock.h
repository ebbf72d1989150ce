#pragma once

#include "dsp/LevelHistory.h"

#include <QWidget>

#include <vector>

class QStackedWidget;

namespace hushnow {

class AudioMonitor;
class InfoHint;
class LevelScopeGraph;
class SegmentedPicker;
class Settings;
class TextLabel;
class WaveformGraph;

// The level over time, or the same history drawn as a waveform, with the
// choice between them and a readout of how far the compressor squeezes.
class LevelOverTimeBlock : public QWidget {
    Q_OBJECT
public:
    LevelOverTimeBlock(Settings& settings, AudioMonitor& monitor, InfoHint* hint, QWidget* parent = nullptr);

    // The readout above the graph: the dynamic range in and out, or while the
    // history is short or flat, how long it spans.
    static QString rangeText(const std::vector<LevelHistorySample>& history, int capacity);
    // The waveform draws the output shape only when the compressor changes something.
    static bool showsOutput(bool processAudio, double makeupDb, double ratio);

    void setGraphHeight(int height);
    // Takes the history and redraws the graph.
    void refresh();
    void refreshRange();

    QString title() const;
    QString rangeReadout() const;
    SegmentedPicker* displayPicker() const { return picker_; }
    LevelScopeGraph* levelGraph() const { return level_; }
    WaveformGraph* waveformGraph() const { return waveform_; }
    bool showsWaveform() const;

private:
    void showSettings();

    Settings& settings_;
    AudioMonitor& monitor_;
    TextLabel* title_;
    SegmentedPicker* picker_;
    TextLabel* range_;
    QStackedWidget* graphs_;
    LevelScopeGraph* level_;
    WaveformGraph* waveform_;
};

}  // namespace hushnow
