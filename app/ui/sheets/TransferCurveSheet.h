#pragma once

#include <QDialog>
#include <QString>

#include <functional>

namespace hushnow {

class LabelledSlider;
class LiveRefresh;
class Settings;
class TextLabel;
class TransferCurveView;

// The large, annotated transfer curve beside the three controls that shape it
// (threshold, ratio, knee), which it edits directly in the settings. The live
// input comes from `envelopeDb`, read 15 times a second while the sheet shows.
class TransferCurveSheet : public QDialog {
    Q_OBJECT
public:
    using EnvelopeReader = std::function<double()>;

    struct Readouts {
        QString roomIn;
        QString wouldComeOut;
        QString gainReduction;
    };

    TransferCurveSheet(Settings& settings, EnvelopeReader envelopeDb, QWidget* parent = nullptr);

    // The three values under the curve for an envelope; "--" for the first two in silence.
    static Readouts readouts(double envelopeDb, double thresholdDb, double ratio, double kneeDb);
    // The paragraph under the controls.
    static QString explanation(double ratio, double kneeDb);

    // Reads the envelope and redraws the live part now.
    void refresh();

    TransferCurveView* curve() const { return curve_; }
    LabelledSlider* thresholdRow() const { return threshold_; }
    LabelledSlider* ratioRow() const { return ratio_; }
    LabelledSlider* kneeRow() const { return knee_; }
    QString explanationText() const;
    Readouts shownReadouts() const;

private:
    void showSettings();

    Settings& settings_;
    EnvelopeReader envelopeDb_;
    TransferCurveView* curve_;
    TextLabel* roomIn_;
    TextLabel* wouldComeOut_;
    TextLabel* gainReduction_;
    LabelledSlider* threshold_;
    LabelledSlider* ratio_;
    LabelledSlider* knee_;
    TextLabel* explanation_;
    LiveRefresh* live_;
};

}  // namespace hushnow
