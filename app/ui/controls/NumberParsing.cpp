#include "app/ui/controls/NumberParsing.h"

#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace hushnow::NumberParsing {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimBlanks(std::string_view s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin])) ++begin;
    while (end > begin && isBlank(s[end - 1])) --end;
    return std::string(s.substr(begin, end - begin));
}

void removeAll(std::string& s, std::string_view word) {
    std::size_t at = 0;
    while ((at = s.find(word, at)) != std::string::npos) s.erase(at, word.size());
}

// The C library's reading of a number, independent of the process locale.
std::optional<double> readCNumber(const std::string& s) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod skips leading white space itself; the text must be the number as a whole.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
    const char* begin = s.c_str();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale);
    if (end == begin || end != begin + s.size()) return std::nullopt;
    if (std::isnan(value)) return std::nullopt;
    return value;
}

// Fixed-point with the given decimals and a point, never the locale's comma:
// Qt sets the process locale from the user's at start-up, and printf follows it.
std::string formatted(int decimals, double value) {
    char text[400];  // the widest double written out in full
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return {};
    return std::string(text, result.ptr);
}

}  // namespace

std::optional<double> parse(std::string_view text) {
    std::string s = trimBlanks(text);
    removeAll(s, ",");
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');  // ASCII only, whatever the locale

    double multiplier = 1;
    if (const auto k = s.find('k'); k != std::string::npos) {
        const std::string_view after = std::string_view(s).substr(k + 1);
        if (after.empty() || after.substr(0, 2) == "hz") {
            s.erase(k);
            multiplier = 1000;
        }
    }

    static constexpr std::array<std::string_view, 8> units{"dbfs", "db spl", "dbspl", "db", "ms", "hz", "s", ":1"};
    for (std::string_view unit : units) removeAll(s, unit);

    const auto number = readCNumber(trimBlanks(s));
    if (!number) return std::nullopt;
    return *number * multiplier;
}

std::optional<double> parseWhole(std::string_view text) { return readCNumber(std::string(text)); }

std::optional<double> parseDecimal(std::string_view text) {
    // The C library takes hexadecimal after an optional sign and "0x".
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return std::nullopt;
    return parseWhole(text);
}

std::string plain(double value) {
    double rounded = std::round(value);  // halves away from zero
    if (std::fabs(rounded - value) < 0.05) {
        if (rounded == 0) rounded = 0;  // no "-0"
        return formatted(0, rounded);
    }
    return formatted(1, value);
}

}  // namespace hushnow::NumberParsing
