#pragma once

#include "dsp/TrainedProfile.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

class QLineEdit;

namespace hushnow {

class AudioMonitor;
class BandCurveView;
class BorderedButton;
class Settings;
class SymbolLabel;
class TextLabel;

// Records a new sound: a name, Start / Stop / Cancel, the live bands while
// recording and the learned curve afterwards, with a hint while the monitor
// cannot record yet and the outcome of the last attempt.
class RecorderBlock : public QWidget {
    Q_OBJECT
public:
    // Names this desktop's switch and shortcut, as they are when asked.
    static QString notListeningText();
    static const QString learningRoomText;
    static const QString recordingText;
    static const QString aimText;
    static const QString nothingLearnedText;
    static constexpr int curveHeight = 110;
    // While the room has been heard for no more frames than this, the hint says it is still learning.
    static constexpr int roomLearningFrames = 30;

    RecorderBlock(Settings& settings, AudioMonitor& monitor, QWidget* parent = nullptr);

    // One tick of the recorder's clock: the monitor learns the room (or the
    // recording) from the current spectrum, then the block shows the result.
    void tick();
    // Brings every part in line with the monitor and the state here.
    void refresh();

    // Whether Return with the focus on `focus` means the recorder's default
    // action: in the name field only.
    bool ownsReturn(const QWidget* focus) const;
    // Start (when it may) or Stop, as Return does.
    void triggerDefaultAction();
    void start();
    void finish();
    void cancel();

    // Blanks (spaces and tabs) trimmed from both ends.
    static QString withoutBlanks(const QString& typed);
    // The typed name without its blanks; "Untitled" when nothing is left.
    static std::string recordingName(const QString& typed);
    // "Stop  %.1f s".
    static QString stopTitle(double seconds);
    // The live band powers scaled so the largest is 1; 32 zeros when there is nothing to scale.
    static std::vector<float> normalisedBands(const std::vector<double>& bands);

    QLineEdit* nameField() const { return name_; }
    BorderedButton* startButton() const { return start_; }
    BorderedButton* stopButton() const { return stop_; }
    BorderedButton* cancelButton() const { return cancel_; }
    // The hint line's text, empty when none is shown.
    QString hint() const;
    QString hintSymbol() const;
    // The outcome message, empty when none.
    QString message() const;
    const std::optional<TrainedProfile>& lastTrained() const { return lastTrained_; }
    BandCurveView* liveCurve() const { return liveCurve_; }
    BandCurveView* learnedCurve() const { return learnedCurve_; }
    QWidget* recordingArea() const { return recordingArea_; }
    QWidget* learnedArea() const { return learnedArea_; }
    TextLabel* learnedTitle() const { return learnedTitle_; }
    TextLabel* learnedStrongest() const { return learnedStrongest_; }

private:
    void setMessage(std::optional<QString> message);

    Settings& settings_;
    AudioMonitor& monitor_;
    QWidget* hintRow_;
    SymbolLabel* hintSymbol_;
    TextLabel* hint_;
    QLineEdit* name_;
    BorderedButton* start_;
    BorderedButton* stop_;
    BorderedButton* cancel_;
    QWidget* recordingArea_;
    BandCurveView* liveCurve_;
    QWidget* learnedArea_;
    TextLabel* learnedTitle_;
    BandCurveView* learnedCurve_;
    TextLabel* learnedStrongest_;
    TextLabel* message_;
    std::optional<TrainedProfile> lastTrained_;
};

}  // namespace hushnow
