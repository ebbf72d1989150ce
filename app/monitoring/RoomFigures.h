#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace hushnow {

// The few aggregated figures a school's monitoring sees of one room: no
// teacher, no lesson times, no audio.
struct RoomFigures {
    // Energy mean of the room's level (weighted as set, before the band
    // filter or trained profiles) over the last five minutes of listening;
    // in dB SPL when calibrated, dBFS otherwise. None before any.
    std::optional<double> leq5mDb;
    // The share of the last lesson (the current one while listening) spent
    // over the threshold, 0 to 1. None before the first lesson.
    std::optional<double> lessonOverShare;
    std::uint64_t signs = 0;  // signs shown since HushNow started
    bool calibrated = false;
    bool listening = false;
};

// Gathers the figures from the monitor's ticks.
class RoomFiguresTally {
public:
    static constexpr int leqSeconds = 300;

    // One second's level while listening (dB SPL when calibrated, else dBFS).
    void addSecond(double db);
    void lessonStarted();
    // A publishing tick while listening: over the threshold or not.
    void tick(bool over);
    void signShown() { ++signs_; }

    std::optional<double> leq5mDb() const;
    std::optional<double> lessonOverShare() const;
    std::uint64_t signs() const { return signs_; }

private:
    std::deque<double> seconds_;  // the levels' energies, newest last
    std::uint64_t lessonTicks_ = 0;
    std::uint64_t lessonOverTicks_ = 0;
    bool hadLesson_ = false;
    std::uint64_t signs_ = 0;
};

// The figures in the Prometheus text exposition format, for the node
// exporter's text-file collector, labelled with the room's name.
std::string prometheusText(const RoomFigures& figures, const QString& room);

}  // namespace hushnow
