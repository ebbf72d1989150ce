#pragma once

#include <QWidget>

#include <optional>
#include <vector>

namespace hushnow {

class AudioMonitor;
class BandMetersRow;
class FlowRow;
class InfoHint;
class LabelledSlider;
class LinkButton;
class SegmentedPicker;
class Settings;
class SpectrumGraph;
class TextLabel;

// The detector's second stage: the live spectrum with what the detector
// hears, the three band meters and the detection circuit with its profiles
// or its band corners.
class SpectrumColumn : public QWidget {
    Q_OBJECT
public:
    SpectrumColumn(Settings& settings, AudioMonitor& monitor, InfoHint* hint, QWidget* parent = nullptr);

    // The line under the caption.
    static QString hintText(int modeIndex, bool hasCombinedWeights);

    void setGraphHeight(int height);
    // Analyses the spectrum and redraws the graph and meters.
    void refresh();

    SpectrumGraph* graph() const { return graph_; }
    SegmentedPicker* circuitPicker() const { return picker_; }
    LabelledSlider* lowCut() const { return lowCut_; }
    LabelledSlider* highCut() const { return highCut_; }
    QWidget* profileChecks() const { return profiles_; }
    LinkButton* enlargeLink() const { return enlarge_; }
    QString hintLine() const;

signals:
    void enlargeRequested();

private:
    void showSettings();
    void showProfiles();

    Settings& settings_;
    AudioMonitor& monitor_;
    LinkButton* enlarge_ = nullptr;
    TextLabel* hint_;
    SpectrumGraph* graph_;
    BandMetersRow* meters_;
    SegmentedPicker* picker_;
    QWidget* profiles_;
    FlowRow* profileFlow_;
    LabelledSlider* lowCut_;
    LabelledSlider* highCut_;
    TextLabel* description_;
};

}  // namespace hushnow
