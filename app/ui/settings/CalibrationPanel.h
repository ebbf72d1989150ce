#pragma once

#include <QWidget>

class QLineEdit;

namespace hushnow {

class AudioMonitor;
class BorderedButton;
class CalibrationWatchdog;
class MonitorStatus;
class ReferenceLevels;
class Settings;
class SymbolLabel;
class TextLabel;

// Calibration to dB SPL against a reference meter: the steps and the live
// check that the signal is usable, or, once calibrated, the offset in use
// with the way back; and while calibrated, a table of typical levels.
//
// The offset is taken against the unfiltered level (weighted when weighting
// is on), never the detector's envelope: behind a band filter or a trained
// profile that envelope is not the room's level, and changing the detection
// circuit later would silently shift every figure.
class CalibrationPanel : public QWidget {
    Q_OBJECT
public:
    // What the panel shows.
    enum class State { notListening, tooQuiet, clipping, ready, calibrated };

    static constexpr double quietestDb = -70;    // exclusive
    static constexpr double loudestDb = -3;      // exclusive
    static constexpr double collapsedDb = -100;  // a press at or below this does nothing

    // `watchdog` may be null (no warning about a changed microphone then).
    CalibrationPanel(Settings& settings, AudioMonitor& monitor, CalibrationWatchdog* watchdog,
                     QWidget* parent = nullptr);

    static State state(const MonitorStatus& status, double levelDb, bool isCalibrated);
    // The warning under the measuring row; empty for ready and calibrated.
    static QString warning(State state);

    State state() const;
    // The level calibration is taken against, now.
    double levelDb() const;

    // The reference field and what was typed into it ("70" at first).
    QLineEdit* referenceField() const { return field_; }
    BorderedButton* calibrateButton() const { return calibrate_; }
    BorderedButton* clearButton() const { return clear_; }
    TextLabel* warningLabel() const { return warningText_; }
    TextLabel* refusalLabel() const { return refusal_; }
    TextLabel* heardLevel() const { return heard_; }
    TextLabel* weightingNote() const { return weightingNote_; }
    TextLabel* offsetLine() const { return offsetLine_; }
    TextLabel* uncertainLabel() const { return uncertainText_; }
    QWidget* steps() const { return steps_; }
    QWidget* calibrated() const { return calibrated_; }
    // The "For reference" group, shown only while calibrated.
    QWidget* referenceGroup() const { return referenceGroup_; }

    // Stores the offset that makes the current level read as the typed
    // reference, when both are usable. What the Calibrate button does.
    void calibrateNow();

    // Redraws from the monitor's current snapshot (the live clock calls it).
    void refresh();

private:
    QWidget* makeSteps();
    QWidget* makeCalibrated();

    Settings& settings_;
    AudioMonitor& monitor_;
    CalibrationWatchdog* watchdog_;
    QWidget* steps_ = nullptr;
    QWidget* calibrated_ = nullptr;
    QWidget* referenceGroup_ = nullptr;
    QLineEdit* field_ = nullptr;
    BorderedButton* calibrate_ = nullptr;
    BorderedButton* clear_ = nullptr;
    TextLabel* heard_ = nullptr;
    TextLabel* weightingNote_ = nullptr;
    QWidget* warning_ = nullptr;
    TextLabel* warningText_ = nullptr;
    TextLabel* refusal_ = nullptr;
    TextLabel* offsetLine_ = nullptr;
    TextLabel* takenWith_ = nullptr;
    QWidget* uncertain_ = nullptr;
    TextLabel* uncertainText_ = nullptr;
};

}  // namespace hushnow
