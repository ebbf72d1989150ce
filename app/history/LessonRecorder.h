#pragma once

#include "app/history/LessonTally.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace hushnow {

class AudioMonitor;
class Clock;
class LessonStore;

// Turns listening into lessons in the store: a lesson begins when the monitor
// starts running and takes every publishing tick (main thread, after the
// monitor has published it). When the monitor stops, listening that resumes
// within `resumeWithinSeconds` goes on in the same lesson, the stop kept as a
// gap; otherwise the lesson ends there (or when the recorder goes). A lesson
// under `shortestKeptSeconds` of listening with nothing over the threshold is
// not kept. What accumulates is written every few seconds in one transaction,
// so a crash loses at most those seconds.
class LessonRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int writeIntervalMs = 5000;
    static constexpr double resumeWithinSeconds = 300;
    static constexpr double shortestKeptSeconds = 60;
    using WallClock = std::function<QDateTime()>;

    // `clock` is the monitor's; `wallClock` dates the lessons (the system's
    // time when empty). The references must outlive the recorder.
    LessonRecorder(AudioMonitor& monitor, LessonStore& store, Clock& clock, WallClock wallClock = {},
                   QObject* parent = nullptr);
    // Ends and writes a lesson in progress.
    ~LessonRecorder() override;

    // Listening into a lesson.
    bool isRecording() const { return tally_ && !tally_->isPaused(); }
    // Listening stopped, the lesson kept open in case it resumes soon.
    bool isPaused() const { return tally_ && tally_->isPaused(); }
    std::optional<std::int64_t> lessonId() const { return lessonId_; }
    const LessonTally* tally() const { return tally_ ? &*tally_ : nullptr; }
    // Seconds of the lesson going on (or paused) so far under the threshold;
    // none between lessons.
    std::optional<double> quietSeconds() const {
        return tally_ ? std::optional<double>(tally_->lesson().quietSeconds()) : std::nullopt;
    }

    // What a lesson beginning is called (the timetable's period); none by default.
    void setLessonName(std::function<QString()> name) { lessonName_ = std::move(name); }

    // Writes what has accumulated now (the timer does it every few seconds).
    void write();
    // Ends the lesson in progress, if any, and writes it.
    void endLesson();
    // Ends the lesson in progress and, while listening, begins the next one
    // at once (a period of the timetable starting).
    void startNewLesson();

private:
    void onStatusChanged();
    void onTick();
    void beginLesson();
    void restartIfDeleted();

    AudioMonitor& monitor_;
    LessonStore& store_;
    Clock& clock_;
    WallClock wallClock_;
    std::function<QString()> lessonName_;
    std::optional<LessonTally> tally_;
    std::optional<std::int64_t> lessonId_;
    // What a failed write could not store, written with the next batch.
    std::optional<LessonBatch> unwritten_;
    QTimer writeTimer_;
    // Ends a paused lesson once it can no longer go on.
    QTimer endTimer_;
};

}  // namespace hushnow
