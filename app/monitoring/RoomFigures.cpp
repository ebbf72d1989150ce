/*
 * Keeps a rolling five-minute window of per-second levels and the tick counts of the current
 * lesson. It also writes a RoomFigures snapshot as Prometheus text: every metric gets HELP and
 * TYPE lines, and a sample line only when it has a value.
 */
#include "app/monitoring/RoomFigures.h"

#include <cmath>
#include <numeric>

namespace hushnow {

void RoomFiguresTally::addSecond(double db) {
    if (!std::isfinite(db)) return;
    // Stored as linear power so the mean is an energy mean. Levels that are not finite are
    // dropped, and the deque keeps only the newest leqSeconds.
    seconds_.push_back(std::pow(10.0, db / 10));
    while (seconds_.size() > leqSeconds) seconds_.pop_front();
}

void RoomFiguresTally::lessonStarted() {
    lessonTicks_ = 0;
    lessonOverTicks_ = 0;
    hadLesson_ = true;
}

void RoomFiguresTally::tick(bool over) {
    ++lessonTicks_;
    if (over) ++lessonOverTicks_;
}

std::optional<double> RoomFiguresTally::leq5mDb() const {
    if (seconds_.empty()) return std::nullopt;
    const double mean = std::accumulate(seconds_.begin(), seconds_.end(), 0.0) / static_cast<double>(seconds_.size());
    // Two seconds at 60 and 70 dB give powers 1e6 and 1e7, a mean of 5.5e6, about 67.4 dB.
    return 10 * std::log10(mean);
}

std::optional<double> RoomFiguresTally::lessonOverShare() const {
    if (!hadLesson_) return std::nullopt;
    // A lesson that has started but has no tick yet counts as 0, not none.
    if (lessonTicks_ == 0) return 0.0;
    return static_cast<double>(lessonOverTicks_) / static_cast<double>(lessonTicks_);
}

namespace {

// A label value: backslash, double quote and line feed are escaped.
std::string labelValue(const QString& text) {
    std::string out;
    // Goes through the UTF-8 bytes; characters of several bytes pass through unchanged, since only
    // ASCII bytes are escaped.
    for (char c : text.toStdString()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string number(double value) { return QString::number(value, 'g', 6).toStdString(); }

void metric(std::string& out, const char* name, const char* type, const char* help, const std::string& labels,
            const std::optional<std::string>& value) {
    out += std::string("# HELP ") + name + " " + help + "\n";
    out += std::string("# TYPE ") + name + " " + type + "\n";
    // A missing value leaves the metric with its header lines and no sample.
    if (value) out += std::string(name) + "{" + labels + "} " + *value + "\n";
}

}  // namespace

std::string prometheusText(const RoomFigures& f, const QString& room) {
    const std::string labels = "room=\"" + labelValue(room) + "\"";
    std::string out;
    metric(out, "hushnow_room_leq5m_db", "gauge",
           "Energy mean of the room's level over the last five minutes of listening (scale: spl or fs).",
           labels + ",scale=\"" + (f.calibrated ? "spl" : "fs") + "\"",
           f.leq5mDb ? std::optional(number(*f.leq5mDb)) : std::nullopt);
    metric(out, "hushnow_room_lesson_over_threshold_ratio", "gauge",
           "Share of the last lesson (the current one while listening) over the threshold.", labels,
           f.lessonOverShare ? std::optional(number(*f.lessonOverShare)) : std::nullopt);
    metric(out, "hushnow_room_signs_total", "counter", "Signs shown since HushNow started.", labels,
           std::to_string(f.signs));
    metric(out, "hushnow_room_calibrated", "gauge", "1 when the room's microphone is calibrated.", labels,
           f.calibrated ? "1" : "0");
    metric(out, "hushnow_room_listening", "gauge", "1 while HushNow listens.", labels, f.listening ? "1" : "0");
    return out;
}

}  // namespace hushnow
