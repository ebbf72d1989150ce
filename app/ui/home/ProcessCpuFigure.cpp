#include "app/ui/home/ProcessCpuFigure.h"

#include "app/platform/ProcessLoad.h"

#include <utility>

namespace hushnow {

double ProcessCpuFigure::sample() {
    static ProcessLoad load;
    static double smoothed = 0;
    // The load was made just now: a first reading would cover microseconds,
    // and a clock tick falling in them reads as thousands of percent.
    static bool first = true;
    if (std::exchange(first, false)) return smoothed;
    smoothed = smooth(smoothed, load.cpuPercent());
    return smoothed;
}

QString ProcessCpuFigure::text(double percent) { return QString::asprintf("%.0f%% CPU", percent); }

}  // namespace hushnow
