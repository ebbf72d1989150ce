#pragma once

#include "app/history/Lesson.h"

#include <optional>

namespace hushnow {

// Sums up one lesson from the publishing ticks: time over the threshold, the
// sign's intervals, the room's loudest and energy-average level with the
// calibration in force, the threshold and detector in force, and one row per
// second of the detector's level. Each tick stands for the time since the one
// before it. Pure computation; main thread.
class LessonTally {
public:
    // `startTime` on the monitor's clock; `startedAt` on the wall clock.
    LessonTally(const QDateTime& startedAt, double startTime, double thresholdDb, DetectorMode detector);

    struct Tick {
        double time;        // the monitor's clock
        double envelopeDb;  // the detector's level
        double roomDb;      // the room's level, before the band filter or profiles
        bool isOver;
        bool triggered;
        double thresholdDb;
        DetectorMode detector;
        std::optional<double> splOffsetDb = std::nullopt;  // the calibration now; none when not calibrated
    };
    void tick(const Tick& tick);
    // Ends the lesson at `time`: the last second and an open sign are closed.
    void finish(double time);
    // Listening stopped at `time`: as finish, but the lesson may go on.
    void pause(double time);
    // Listening went on at `time`: the time since the pause is a gap.
    void resume(double time);
    bool isPaused() const { return paused_; }
    // The monitor's clock at the pause.
    double pausedAt() const { return startTime_ + lastOffset_; }

    void setName(const QString& name) { lesson_.name = name; }
    // The totals so far.
    const Lesson& lesson() const { return lesson_; }
    // What is new since the last call (everything, the first time).
    LessonBatch takeBatch();
    bool isFinished() const { return finished_; }

private:
    struct OpenSecond {
        int index;
        float maxDb;
        double energy;  // sum of linear power
        int ticks;
    };
    void closeSecond();
    void closeSign(double offset);
    void addChange(double at, double thresholdDb, DetectorMode detector);

    Lesson lesson_;
    double startTime_;
    double lastOffset_ = 0;
    double weightedEnergy_ = 0;  // linear power × seconds
    std::optional<OpenSecond> second_;
    bool signUp_ = false;
    bool finished_ = false;
    bool paused_ = false;
    std::vector<ListeningGap> pendingGaps_;
    std::vector<SignInterval> signs_;
    int firstUnsentSign_ = 0;  // signs_ from here on changed since the last batch
    std::vector<LessonSecond> pendingSeconds_;
    std::vector<SettingChange> pendingChanges_;
    SettingChange current_;
};

}  // namespace hushnow
