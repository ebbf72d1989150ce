#pragma once

// The Home tab: the scope view stopped, listening and triggered, as level and
// as waveform, in the smallest and in a tall window, with each detection
// circuit; and its spectrum and envelope sheets in each mode. Drawn in the
// current palette.
namespace hushnow::snapshots {

void homeScenes();

}  // namespace hushnow::snapshots
