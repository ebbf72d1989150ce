/*
 * Reads the calibration field's text into a reference level. Text that is not a number gives
 * neither a value nor a refusal, while a non-finite or out-of-range number gives a refusal naming
 * the bounds. The QString form converts to UTF-8 and forwards.
 */
#include "app/ui/settings/CalibrationReference.h"

#include "app/ui/controls/NumberParsing.h"

#include <cmath>

namespace hushnow {

CalibrationReference CalibrationReference::read(std::string_view text) {
    const std::optional<double> number = NumberParsing::parseDecimal(text);
    if (!number) return {};
    if (!std::isfinite(*number) || *number < lowestDb || *number > highestDb)
        return {std::nullopt,
                QStringLiteral("A reference reading lies between %1 and %2 dB SPL.").arg(lowestDb).arg(highestDb)};
    return {*number, {}};
}

CalibrationReference CalibrationReference::read(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return read(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace hushnow
