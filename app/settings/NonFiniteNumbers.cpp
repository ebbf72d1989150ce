/*
 * Scans JSON text once, copying string literals whole and splitting the rest into runs of letters,
 * digits, signs and points. Each run that is NaN, an infinity, or a decimal too large for a double
 * is replaced by null. isNonFiniteNumber judges each run, and overflowsDouble tells a too-large
 * number from a too-small one, which is kept as written.
 */
#include "app/settings/NonFiniteNumbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

namespace hushnow {
namespace {

bool isTokenCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The decimal exponent of the first significant digit of a number written
// [digits][.digits][e[sign]digits], so 1234.5e2 gives 5 and 0.01 gives -2.
// Used only for numbers out of double range, to tell overflow from underflow.
bool overflowsDouble(std::string_view number) {
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    const std::string_view exponentText = e == std::string_view::npos ? std::string_view() : number.substr(e + 1);

    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstSignificant = mantissa.find_first_of("123456789");
    if (firstSignificant == std::string_view::npos) return false;  // zero
    // For 1234.5 the point is at 4 and the first significant digit at 0, giving 4-0-1 = 3; for
    // 0.01 the digit 1 is at 3, past the point at 1, giving -(3-1) = -2.
    long long magnitude = firstSignificant < point ? static_cast<long long>(point - firstSignificant) - 1
                                                   : -static_cast<long long>(firstSignificant - point);

    long long exponent = 0;
    if (!exponentText.empty()) {
        const std::string_view digits = exponentText.front() == '+' ? exponentText.substr(1) : exponentText;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        // An exponent too long even for long long: overflow unless it is negative.
        if (error == std::errc::result_out_of_range) return digits.front() != '-';
        if (error != std::errc() || end != digits.data() + digits.size()) return false;
    }
    // max_exponent10 is 308 for IEEE doubles: 9e308 gives 308+0 and is nulled, while 1e-400 gives
    // -400 and is kept for the parser.
    return magnitude + exponent >= std::numeric_limits<double>::max_exponent10;
}

bool isNonFiniteNumber(std::string_view token) {
    std::string_view body = token;
    // The sign is skipped only for the test, so -Infinity and +1e999 are caught; the whole token,
    // sign included, becomes null.
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) body.remove_prefix(1);
    if (equalsIgnoringCase(body, "nan") || equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity"))
        return true;
    // A run must start with a digit to be a number, so true, false, null and a lone sign are
    // copied unchanged.
    if (body.empty() || !std::isdigit(static_cast<unsigned char>(body.front()))) return false;
    double value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // from_chars reports out_of_range for overflow and underflow alike; the whole run must be the
    // number, and only overflow is nulled.
    return error == std::errc::result_out_of_range && end == body.data() + body.size() && overflowsDouble(body);
}

}  // namespace

std::string nullNonFiniteNumbers(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    std::size_t i = 0;
    while (i < json.size()) {
        if (json[i] == '"') {
            std::size_t j = i + 1;
            while (j < json.size() && json[j] != '"') j += json[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, json.size());
            out.append(json.substr(i, j - i));
            i = j;
        } else if (isTokenCharacter(json[i])) {
            std::size_t j = i;
            while (j < json.size() && isTokenCharacter(json[j])) ++j;
            const std::string_view token = json.substr(i, j - i);
            if (isNonFiniteNumber(token))
                out += "null";
            else
                out.append(token);
            i = j;
        } else {
            out += json[i++];
        }
    }
    return out;
}

}  // namespace hushnow
