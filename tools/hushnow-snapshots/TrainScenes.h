#pragma once

// The Train tab: before anything is trained, while recording, after a
// recording, and with three saved profiles (one open), each with its live
// match. Drawn in the current palette.
namespace hushnow::snapshots {

void trainScenes();

}  // namespace hushnow::snapshots
