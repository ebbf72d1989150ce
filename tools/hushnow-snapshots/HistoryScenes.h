#pragma once

namespace hushnow::snapshots {

// The History tab with no lessons, with one lesson, and with a school year of them.
void historyScenes();

}  // namespace hushnow::snapshots
