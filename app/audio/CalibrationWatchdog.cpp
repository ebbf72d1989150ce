#include "app/audio/CalibrationWatchdog.h"

#include "app/audio/DeviceWatch.h"
#include "app/settings/Settings.h"

namespace hushnow {

CalibrationWatchdog::CalibrationWatchdog(Settings& settings, DeviceWatch& devices, QObject* parent)
    : QObject(parent), settings_(settings), devices_(devices) {}

CalibrationWatchdog::~CalibrationWatchdog() = default;

void CalibrationWatchdog::recordCalibration() {}

void CalibrationWatchdog::evaluate() {}

}  // namespace hushnow
