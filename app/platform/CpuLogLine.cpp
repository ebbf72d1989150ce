#include "app/platform/CpuLogLine.h"

#include <charconv>

namespace hushnow {
namespace {

// "%.1f" whatever the process locale (Qt applications adopt the user's, and a
// log line should read the same everywhere).
std::string oneDecimal(double value) {
    char text[400];  // room for any double in fixed notation
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

std::string CpuLogLine::text() const {
    std::string line = "cpu " + oneDecimal(cpuPercent) + "%";
    line += "  tab=" + tab.value_or("none");
    line += windowVisible ? "  window=visible" : "  window=occluded";
    line += "  status=" + status.value_or("nil");
    line += "  buffer=" + std::to_string(bufferFrames);
    line += "  callbacks/s=" + std::to_string(callbacksPerSecond);
    line += "  channels=" + std::to_string(channels);
    return line;
}

}  // namespace hushnow
