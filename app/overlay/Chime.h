#pragma once

namespace hushnow {

// The sound played when the sign goes up.
class Chime {
public:
    virtual ~Chime() = default;
    // Starts the sound and returns at once; whether a sound started (none
    // where the sound or a way to play it is missing).
    virtual bool play() = 0;
};

}  // namespace hushnow
