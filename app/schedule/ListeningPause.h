#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace hushnow {

class AudioMonitor;
class Settings;

// A pause of listening that ends by itself: for a while, until the end of the
// lesson, or until someone starts listening again. The deadline is a time of
// the wall clock, not an interval, so a machine suspended through it resumes
// listening on waking instead of an interval later; the timer that watches for
// it only ever waits a short while before looking at the wall clock again.
// Starting to listen any other way (the switch, the shortcut) ends the pause.
// Main thread only.
class ListeningPause : public QObject {
    Q_OBJECT
public:
    using WallClock = std::function<QDateTime()>;
    // When the lesson going on now ends; none outside lessons or without a timetable.
    using LessonEnd = std::function<std::optional<QDateTime>()>;

    static constexpr std::chrono::minutes shortPause{10};
    // The longest the timer waits before reading the wall clock again: after
    // a suspend, listening resumes at most this late.
    static constexpr int longestWaitMs = 15000;

    // `wallClock` is the system's time when empty.
    ListeningPause(AudioMonitor& monitor, Settings& settings, WallClock wallClock = {}, QObject* parent = nullptr);

    void setLessonEnd(LessonEnd lessonEnd);
    // Whether a lesson is going on whose end a pause could run to.
    bool canPauseForLesson() const;

    // Stop listening now and start again after `duration` (over zero).
    void pauseFor(std::chrono::seconds duration);
    // Until the current lesson ends; false (and nothing done) outside a lesson.
    bool pauseForLesson();
    // Stop listening until someone starts it again.
    void pauseUntilResumed();
    // Ends the pause and listens again.
    void resume();
    // Ends the pause and leaves listening as it is (the lesson it was for is over).
    void endWithoutListening() { end(); }

    bool isPaused() const { return paused_; }
    // When listening resumes by itself; none while paused until resumed.
    std::optional<QDateTime> until() const { return until_; }
    // "Paused until 10:45" (with the day when it is not today); empty unless
    // a pause with a deadline is on.
    QString statusText() const;

    // Resumes if the deadline has come; the timer calls it.
    void check();
    // How long the timer waits now before the next check; -1 when it is idle.
    int nextCheckMs() const { return timer_.isActive() ? timer_.interval() : -1; }

signals:
    void changed();

private:
    void pauseUntil(std::optional<QDateTime> until);
    void end();
    void arm();
    QDateTime now() const;

    AudioMonitor& monitor_;
    Settings& settings_;
    WallClock wallClock_;
    LessonEnd lessonEnd_;
    QTimer timer_;
    bool paused_ = false;
    bool stopping_ = false;  // our own stop is going through
    std::optional<QDateTime> until_;
    bool forLesson_ = false;  // until the end of the lesson, which stops listening itself
};

}  // namespace hushnow
