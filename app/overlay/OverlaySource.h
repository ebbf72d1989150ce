#pragma once

#include "app/audio/LevelSnapshot.h"

#include <functional>

namespace hushnow {

// What the sign reads from the audio monitor, and nothing else: the latest
// published snapshot, which the monitor replaces 30 times a second without
// announcing it (so the sign polls), and whether the room is triggered.
struct OverlaySource {
    std::function<LevelSnapshot()> snapshot;
    std::function<bool()> isTriggered;
};

}  // namespace hushnow
