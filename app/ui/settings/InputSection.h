#pragma once

#include "app/ui/settings/DeviceChoices.h"

#include <QWidget>

#include <chrono>

class QComboBox;

namespace hushnow {

class AppNavigation;
class AudioMonitor;
class AudioOutput;
class CalibrationPanel;
class CalibrationWatchdog;
class DeviceWatch;
class LiveRefresh;
class OutputBlock;
class SegmentedPicker;
class Settings;
class SignalMeter;
class TextLabel;

// What HushNow listens to and where the result goes: the input device and
// channel, pass-through to an output, the level weighting, a live check that
// signal arrives, and calibration to dB SPL. The device pickers follow the
// sound server as devices come and go; they never wait for it.
class InputSection : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds meterPeriod{67};  // 1/15 s
    static constexpr std::chrono::milliseconds calibrationPeriod{100};

    InputSection(Settings& settings, AudioMonitor& monitor, AudioOutput& output, DeviceWatch& devices,
                 CalibrationWatchdog* watchdog, QWidget* parent = nullptr);

    // The larger of the running input's channels and the chosen device's.
    int channelCount() const;

    // The live blocks refresh quickly only while the tab is selected.
    void setLive(bool live);

    QComboBox* inputPicker() const { return inputPicker_; }
    TextLabel* serverError() const { return serverError_; }
    QWidget* channelRow() const { return channelRow_; }
    QComboBox* channelPicker() const { return channelPicker_; }
    TextLabel* channelNote() const { return channelNote_; }
    OutputBlock* outputBlock() const { return output_; }
    SegmentedPicker* weighting() const { return weighting_; }
    SignalMeter* signalMeter() const { return signal_; }
    CalibrationPanel* calibration() const { return calibration_; }
    const LiveRefresh* meterRefresh() const { return meterRefresh_; }
    const LiveRefresh* calibrationRefresh() const { return calibrationRefresh_; }

private:
    void refillInputs();
    void refillChannels();
    void refreshWeighting();
    void refreshServerError();

    Settings& settings_;
    AudioMonitor& monitor_;
    DeviceWatch& devices_;
    DeviceChoices choices_;
    QComboBox* inputPicker_;
    TextLabel* serverError_;
    QWidget* channelRow_ = nullptr;
    QComboBox* channelPicker_;
    TextLabel* channelNote_;
    OutputBlock* output_;
    SegmentedPicker* weighting_;
    TextLabel* weightingBlurb_;
    SignalMeter* signal_;
    CalibrationPanel* calibration_;
    LiveRefresh* meterRefresh_;
    LiveRefresh* calibrationRefresh_;
};

}  // namespace hushnow
