#pragma once

#include "engine/DetectorSetup.h"

#include <QObject>

#include <functional>

namespace hushnow {

class Settings;

// The settings' side of the detector's one door: what it reads of them, and
// which changes make a new setup.
namespace DetectorSettingsReader {

// The detector settings as they are now, with the given trained weights.
DetectorSettings read(const Settings& settings, DetectorSettings::WeightList weights);

// Calls `changed` (in `context`) after each change of a setting that read()
// takes.
void subscribe(Settings& settings, QObject* context, const std::function<void()>& changed);

}  // namespace DetectorSettingsReader
}  // namespace hushnow
