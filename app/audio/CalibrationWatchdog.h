#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>

namespace hushnow {

class DeviceWatch;
class Settings;

// Watches what a calibration depends on. Calibrating stores the microphone
// the monitor was listening to and the server's input volume for it at that
// moment (in the settings, so it holds across restarts). When another device
// is then used, or something (a video-call program, above all) changes the
// volume, every dB SPL figure is off: the offset is kept, but the
// calibration counts as uncertain until the user calibrates again or the
// volume is put back. The settings store's readouts mark the figure while it
// is uncertain.
//
// Driven by the sound server's device and volume events; nothing is polled.
// Main thread.
class CalibrationWatchdog : public QObject {
    Q_OBJECT

public:
    CalibrationWatchdog(Settings& settings, DeviceWatch& devices, QObject* parent = nullptr);
    ~CalibrationWatchdog() override;

    // Calibrated, and the device or its volume is no longer what it was.
    bool isUncertain() const { return uncertain_; }
    // Why, as one sentence for the calibration panel; empty while certain.
    const QString& reason() const { return reason_; }

signals:
    // isUncertain() or reason() changed.
    void changed();

private:
    // The uid of the input the monitor listens to; nothing before the server's first answer.
    std::optional<std::string> listenedDevice() const;
    QString deviceName(const std::string& uid) const;
    void recordCalibration();
    void evaluate();

    Settings& settings_;
    DeviceWatch& devices_;
    bool pendingRecord_ = false;
    bool uncertain_ = false;
    QString reason_;
};

}  // namespace hushnow
