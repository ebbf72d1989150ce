#pragma once

#include "app/audio/LevelSnapshot.h"

#include <QMetaObject>

#include <functional>
#include <optional>

class QObject;

namespace hushnow {

// What the sign reads from the audio monitor, and nothing else: the latest
// published snapshot, which the monitor replaces 30 times a second, and
// whether the room is triggered.
struct OverlaySource {
    std::function<LevelSnapshot()> snapshot;
    std::function<bool()> isTriggered;
    // Calls `slot` in `context`'s thread right after each publishing, which
    // comes `publishesPerSecond` times a second while listening, so the sign
    // can refresh in wake-ups the program has anyway. Unset, the sign polls
    // on a clock of its own.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> slot)> followPublishing = {};
    double publishesPerSecond = 30;
    // The quiet seconds of the lesson going on, for the line under the
    // message while the settings ask for it; none between lessons.
    std::function<std::optional<double>()> quietSeconds = {};
};

}  // namespace hushnow
