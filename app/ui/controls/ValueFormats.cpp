/*
 * Turns doubles into the texts sliders and readouts show, using Qt's printf-style and number
 * formatting.
 */
#include "app/ui/controls/ValueFormats.h"

#include <cmath>

namespace hushnow::ValueFormats {

QString printf(const char* format, double value) { return QString::asprintf(format, value); }

QString milliseconds(double ms) {
    const double truncated = std::trunc(ms);
    // An infinite or NaN value has no finite truncation, so it is printed as QString::number gives
    // it.
    return QStringLiteral("%1 ms").arg(std::isfinite(truncated) ? QString::number(truncated, 'f', 0)
                                                                : QString::number(ms));
}

QString frequency(double hz) {
    if (hz >= 1000) return QString::asprintf("%.1f kHz", hz / 1000);
    return QString::asprintf("%.0f Hz", hz);
}

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace hushnow::ValueFormats
