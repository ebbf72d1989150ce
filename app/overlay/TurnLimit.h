#pragma once

namespace hushnow {

// A value following its target that turns back (rises after falling, or
// falls after rising) at most once every `minimumSeconds`: a turn asked for
// sooner is held until then. A level wavering about a value can then not make
// a part of the sign flicker; two turns make one flash, so 0.2 s between
// turns keeps it under three flashes a second, however the room sounds.
class TurnLimit {
public:
    explicit TurnLimit(double minimumSeconds) : minimumSeconds_(minimumSeconds) {}

    // The value to show at `now` (seconds, never going back) for `target`.
    // The first target is taken at once.
    double follow(double target, double now);

    // Forgets the past, for a sign shown anew.
    void reset() { started_ = false; }

private:
    double minimumSeconds_;
    bool started_ = false;
    double value_ = 0;
    int direction_ = 0;  // of the last change: -1, 0 (none yet) or 1
    double turnedAt_ = 0;
};

}  // namespace hushnow
