#pragma once

#include "dsp/SpectrumFrame.h"
#include "dsp/ToneShape.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace hushnow {

class AudioMonitor;
class AudioOutput;
class AuditionOverlay;
class BorderedButton;
class CheckBoxRow;
class MatchRow;
class SegmentedPicker;
class Settings;
class SpectrumGraph;
class TextLabel;

// The live spectrum with the enabled profiles' combined shape over it, the
// frequency under the pointer to listen to, and how strongly each profile
// matches the room right now.
class LiveMatchBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int spectrumHeight = 150;
    static constexpr int shapePickerWidth = 260;
    static const QString nothingTrainedText;

    LiveMatchBlock(Settings& settings, AudioMonitor& monitor, AudioOutput& output, QWidget* parent = nullptr);

    // One tick of the live match: a fresh frame, the graph and the scores.
    void refresh();

    // The help shown over the audition controls for each shape.
    static QString shapeHelp(ToneShape shape);

    SpectrumGraph* spectrum() const { return graph_; }
    AuditionOverlay* overlay() const { return overlay_; }
    CheckBoxRow* auditionBox() const { return audition_; }
    BorderedButton* testToneButton() const { return testTone_; }
    SegmentedPicker* shapePicker() const { return shapes_; }
    QWidget* auditionControls() const { return controls_; }
    TextLabel* nothingTrained() const { return nothingTrained_; }
    const std::vector<MatchRow*>& matchRows() const { return rows_; }
    const std::optional<SpectrumFrame>& frame() const { return frame_; }

private:
    void showAudition();
    void showProfiles();
    void showScores();

    Settings& settings_;
    AudioMonitor& monitor_;
    QPointer<AudioOutput> output_;
    SpectrumGraph* graph_;
    AuditionOverlay* overlay_;
    QWidget* controls_;
    CheckBoxRow* audition_;
    BorderedButton* testTone_;
    SegmentedPicker* shapes_;
    TextLabel* nothingTrained_;
    QWidget* rowArea_;
    std::vector<MatchRow*> rows_;
    std::optional<SpectrumFrame> frame_;
};

}  // namespace hushnow
