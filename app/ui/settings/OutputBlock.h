#pragma once

#include <QWidget>

class QComboBox;

namespace hushnow {

class AudioMonitor;
class AudioOutput;
class DeviceChoices;
class DeviceWatch;
class LiveRefresh;
class Settings;
class TextLabel;

// Where the compressed audio goes: the Output picker, and below it what
// pass-through costs (latency, buffer, dropouts) and the feedback warnings.
class OutputBlock : public QWidget {
    Q_OBJECT
public:
    OutputBlock(Settings& settings, AudioMonitor& monitor, AudioOutput& output, DeviceWatch& devices,
                DeviceChoices& choices, QWidget* parent = nullptr);

    // "Audio passes through … %.0f ms of added latency, %d frame buffer."
    static QString latencyLine(double latencyMs, int bufferFrames);
    // "3 dropouts since starting. …"
    static QString dropoutLine(int underruns);

    QComboBox* picker() const { return picker_; }
    TextLabel* latencyText() const { return latency_; }
    TextLabel* dropoutText() const { return dropouts_; }
    TextLabel* problemText() const { return problem_; }
    TextLabel* feedbackText() const { return feedback_; }
    TextLabel* loopText() const { return loop_; }
    TextLabel* offText() const { return off_; }
    const LiveRefresh* statusRefresh() const { return statusRefresh_; }

    // Fills the picker from the devices and the stored choice.
    void refillPicker();
    // The status lines, from the engines as they are now.
    void refreshStatus();

private:
    void choose(int index);
    bool inputMonitorsOutput() const;

    Settings& settings_;
    AudioMonitor& monitor_;
    AudioOutput& output_;
    DeviceWatch& devices_;
    DeviceChoices& choices_;
    QComboBox* picker_;
    QWidget* on_;
    TextLabel* latency_;
    TextLabel* dropouts_;
    TextLabel* problem_;
    TextLabel* feedback_;
    TextLabel* loop_;
    TextLabel* off_;
    LiveRefresh* statusRefresh_;
};

}  // namespace hushnow
