#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace hushnow {

// The figure typed into the calibration field, read strictly: the whole text
// must be a decimal number (no blanks around it, no unit after it, no
// hexadecimal such as "0x46"), and only a finite
// level a sound level meter can read is taken, so a slip such as "1e400"
// never becomes an offset of infinity.
struct CalibrationReference {
    static constexpr double lowestDb = 20;
    static constexpr double highestDb = 140;

    // A usable reference in dB SPL; otherwise no value, with the reason to
    // show when the text is a number that cannot be used (empty for text that
    // is not a number at all, which only keeps the button disabled).
    std::optional<double> levelDb;
    QString refusal;

    static CalibrationReference read(std::string_view text);
    static CalibrationReference read(const QString& text);
};

}  // namespace hushnow
