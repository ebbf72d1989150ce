#pragma once

#include <QString>

namespace hushnow {

// The footer's CPU figure: the process's load in percent of one core,
// smoothed as s = 0.2 × current + 0.8 × s. One value for the whole process,
// so it carries on where it was when the view comes back.
class ProcessCpuFigure {
public:
    static double smooth(double previous, double current) { return 0.2 * current + 0.8 * previous; }
    // Takes a reading and returns the smoothed figure.
    static double sample();
    static QString text(double percent);
};

}  // namespace hushnow
