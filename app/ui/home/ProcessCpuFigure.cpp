#include "app/ui/home/ProcessCpuFigure.h"

#include "app/platform/ProcessLoad.h"

namespace hushnow {

double ProcessCpuFigure::sample() {
    static ProcessLoad load;
    static double smoothed = 0;
    smoothed = smooth(smoothed, load.cpuPercent());
    return smoothed;
}

QString ProcessCpuFigure::text(double percent) { return QString::asprintf("%.0f%% CPU", percent); }

}  // namespace hushnow
