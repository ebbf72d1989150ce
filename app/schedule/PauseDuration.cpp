#include "app/schedule/PauseDuration.h"

#include <QStringList>

namespace hushnow {
namespace {

constexpr long long longestSeconds = 24 * 3600;

}  // namespace

std::optional<std::chrono::seconds> parsePauseDuration(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t.size() > 32) return std::nullopt;
    long long total = 0;
    long long number = -1;  // digits read since the last unit; none yet
    bool anyUnit = false;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            // Past a day the value is refused anyway; stop before it overflows.
            number = (number < 0 ? 0 : number) * 10 + (c.unicode() - u'0');
            if (number > longestSeconds) return std::nullopt;
            continue;
        }
        if (number < 0) return std::nullopt;  // a unit with no number before it
        long long unit = 0;
        if (c == u'h')
            unit = 3600;
        else if (c == u'm')
            unit = 60;
        else if (c == u's')
            unit = 1;
        else
            return std::nullopt;
        total += number * unit;
        if (total > longestSeconds) return std::nullopt;
        number = -1;
        anyUnit = true;
    }
    if (number >= 0) {
        // A bare number is minutes; after a unit, a number without one is a typo.
        if (anyUnit) return std::nullopt;
        total = number * 60;
    }
    if (total < 1 || total > longestSeconds) return std::nullopt;
    return std::chrono::seconds(total);
}

QString pauseDurationText(std::chrono::seconds duration) {
    const long long s = duration.count();
    const long long hours = s / 3600;
    const long long minutes = s % 3600 / 60;
    const long long seconds = s % 60;
    const auto part = [](long long n, const char* unit) {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? "" : "s");
    };
    QStringList parts;
    if (hours) parts << part(hours, "hour");
    if (minutes) parts << part(minutes, "minute");
    if (seconds || parts.isEmpty()) parts << part(seconds, "second");
    return parts.join(QLatin1Char(' '));
}

}  // namespace hushnow
