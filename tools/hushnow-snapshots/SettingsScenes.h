#pragma once

namespace hushnow::snapshots {

// The Settings tab: each section, the device pickers with a missing device,
// with pass-through feeding back and with no sound server, and the
// calibration panel in each of its states.
void settingsScenes();

}  // namespace hushnow::snapshots
