#include "app/audio/CalibrationWatchdog.h"

#include "app/audio/DeviceWatch.h"
#include "app/settings/Settings.h"

#include <cmath>
#include <optional>
#include <string>

namespace hushnow {
namespace {

// Half a percent point: what a volume slider put back by hand lands within,
// and well under a decibel at any usual volume.
constexpr double volumeTolerance = 0.005;

QString percent(double volume) { return QString::asprintf("%.0f %%", volume * 100); }

}  // namespace

CalibrationWatchdog::CalibrationWatchdog(Settings& settings, DeviceWatch& devices, QObject* parent)
    : QObject(parent), settings_(settings), devices_(devices) {
    connect(&settings_, &Settings::isCalibratedChanged, this, [this](bool calibrated) {
        if (calibrated) {
            recordCalibration();
        } else {
            pendingRecord_ = false;
            settings_.setCalibrationDeviceUID(std::nullopt);
            settings_.setCalibrationVolume(std::nullopt);
        }
        evaluate();
    });
    // A new offset while calibrated is a new calibration.
    connect(&settings_, &Settings::splOffsetDbChanged, this, [this] {
        if (!settings_.isCalibrated()) return;
        recordCalibration();
        evaluate();
    });
    connect(&settings_, &Settings::inputDeviceUIDChanged, this, &CalibrationWatchdog::evaluate);
    const auto serverChanged = [this] {
        if (pendingRecord_) recordCalibration();
        evaluate();
    };
    connect(&devices_, &DeviceWatch::devicesChanged, this, serverChanged);
    connect(&devices_, &DeviceWatch::defaultDevicesChanged, this, serverChanged);
    connect(&devices_, &DeviceWatch::inputVolumesChanged, this, serverChanged);
    evaluate();
}

CalibrationWatchdog::~CalibrationWatchdog() = default;

std::optional<std::string> CalibrationWatchdog::listenedDevice() const {
    if (!devices_.hasListed()) return std::nullopt;
    // The monitor listens to the chosen input, or to the default one when
    // none is chosen or the chosen one is not connected.
    if (const auto chosen = settings_.inputDeviceUID())
        if (devices_.input(chosen->toStdString())) return chosen->toStdString();
    return devices_.defaultInputUid();
}

void CalibrationWatchdog::recordCalibration() {
    const std::optional<std::string> device = listenedDevice();
    // Not known yet: taken from the server's first answer.
    pendingRecord_ = !device.has_value();
    if (!device) return;
    settings_.setCalibrationDeviceUID(QString::fromStdString(*device));
    settings_.setCalibrationVolume(devices_.inputVolume(*device));
}

QString CalibrationWatchdog::deviceName(const std::string& uid) const {
    if (const auto device = devices_.input(uid)) return QString::fromStdString(device->name);
    return QString::fromStdString(uid);
}

void CalibrationWatchdog::evaluate() {
    QString reason;
    const std::optional<QString> calibratedOn = settings_.calibrationDeviceUID();
    const std::optional<std::string> listened = listenedDevice();
    // Nothing to compare against (not calibrated, calibrated before this was
    // kept, or no answer from the server yet): no reason for doubt.
    if (settings_.isCalibrated() && calibratedOn && listened && !pendingRecord_) {
        const std::string calibratedUid = calibratedOn->toStdString();
        if (*listened != calibratedUid) {
            reason = QStringLiteral("Calibrated on %1, but HushNow now listens to %2. Recalibrate, or go back to %1.")
                         .arg(deviceName(calibratedUid), deviceName(*listened));
        } else {
            const std::optional<double> then = settings_.calibrationVolume();
            const std::optional<double> now = devices_.inputVolume(calibratedUid);
            if (then && now && std::abs(*now - *then) > volumeTolerance)
                reason = QStringLiteral(
                             "The input volume of %1 is %2 now, %3 when you calibrated, so the dB SPL figures are "
                             "off. Put it back to %3 or recalibrate.")
                             .arg(deviceName(calibratedUid), percent(*now), percent(*then));
        }
    }
    const bool uncertain = !reason.isEmpty();
    if (settings_.calibrationUncertain() != uncertain) settings_.setCalibrationUncertain(uncertain);
    if (uncertain == uncertain_ && reason == reason_) return;
    uncertain_ = uncertain;
    reason_ = reason;
    emit changed();
}

}  // namespace hushnow
