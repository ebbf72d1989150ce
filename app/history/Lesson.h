#pragma once

#include "dsp/DetectorMode.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace hushnow {

// One stretch of listening, from start to stop, as the lesson list shows it.
// Times inside a lesson are seconds from its start; levels are dBFS, shown in
// dB SPL only with the calibration the lesson was recorded under.
struct Lesson {
    std::int64_t id = 0;  // 0 until the store has it
    QDateTime startedAt;  // wall clock, UTC
    double durationSeconds = 0;
    double loudSeconds = 0;  // at or over the threshold
    int signCount = 0;
    double signSeconds = 0;  // the sign up, all its intervals together
    // The room's level (weighted as set, before the band filter or trained
    // profiles): its highest value and its energy average.
    double loudestDb = -120;
    double averageDb = -120;
    double thresholdDb = -28;  // in force at the start; on the detector's level
    DetectorMode detector = DetectorMode::rms;
    // Listening stopped for a while within the lesson (a pause, a device
    // switch, a restart), all its gaps together; part of durationSeconds.
    double pausedSeconds = 0;
    // The calibration to dB SPL in force while the lesson was recorded (the
    // latest, if it changed); none when it was not calibrated.
    std::optional<double> splOffsetDb{};
    // The timetable's name for the period it was, empty outside a timetable.
    QString name{};

    QDateTime endedAt() const { return startedAt.addMSecs(static_cast<qint64>(durationSeconds * 1000)); }
    double listenedSeconds() const { return std::max(durationSeconds - pausedSeconds, 0.0); }
    // Listening with the level under the threshold.
    double quietSeconds() const { return std::max(listenedSeconds() - loudSeconds, 0.0); }

    friend bool operator==(const Lesson&, const Lesson&) = default;
};

// Listening stopped from `startSeconds` and went on at `endSeconds`.
struct ListeningGap {
    double startSeconds = 0;
    double endSeconds = 0;

    friend bool operator==(const ListeningGap&, const ListeningGap&) = default;
};

// One second of the detector's level (what the threshold is compared with):
// its highest value and its energy mean.
struct LessonSecond {
    int second = 0;
    float maxDb = -120;
    float meanDb = -120;

    friend bool operator==(const LessonSecond&, const LessonSecond&) = default;
};

// The sign up from `startSeconds` to `endSeconds`; the last interval of a
// lesson still running ends at the latest tick.
struct SignInterval {
    int index = 0;  // 0, 1, ... in the lesson
    double startSeconds = 0;
    double endSeconds = 0;

    double seconds() const { return endSeconds - startSeconds; }
    friend bool operator==(const SignInterval&, const SignInterval&) = default;
};

// The threshold and detector in force from `atSeconds` on.
struct SettingChange {
    double atSeconds = 0;
    double thresholdDb = -28;
    DetectorMode detector = DetectorMode::rms;

    friend bool operator==(const SettingChange&, const SettingChange&) = default;
};

// Everything kept about one lesson, for its chart and its export.
struct LessonDetail {
    Lesson lesson;
    std::vector<LessonSecond> seconds;
    std::vector<SignInterval> signs;
    std::vector<SettingChange> changes;
    std::vector<ListeningGap> gaps{};

    // The threshold in force at a moment of the lesson.
    double thresholdAt(double seconds) const;
    bool signUpDuring(double from, double to) const;
};

// What a lesson gained since the last write: the totals so far, the seconds
// completed, the sign intervals opened or extended, the setting changes,
// the gaps in listening.
struct LessonBatch {
    Lesson lesson;
    std::vector<LessonSecond> seconds;
    std::vector<SignInterval> signs;
    std::vector<SettingChange> changes;
    std::vector<ListeningGap> gaps{};
};

}  // namespace hushnow
