#pragma once

#include "app/schedule/Timetable.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace hushnow {

class AudioMonitor;
class ListeningPause;
class Settings;

// Listening follows the timetable in the settings: a period starting starts
// it (ending any pause), a period ending stops it. Only the turns of the
// timetable act: outside the periods the user may still start and stop by
// hand, and with no periods nothing happens at all. Like a pause's deadline,
// the turns are times of the wall clock, looked at again at least every
// ListeningPause::longestWaitMs. Main thread only.
class TimetableDriver : public QObject {
    Q_OBJECT
public:
    using WallClock = std::function<QDateTime()>;

    // `wallClock` is the system's time when empty.
    TimetableDriver(AudioMonitor& monitor, ListeningPause& pause, Settings& settings, WallClock wallClock = {},
                    QObject* parent = nullptr);
    ~TimetableDriver() override;

    // Reads the timetable and follows it from now on; a period going on now
    // starts at once.
    void start();

    const Timetable& timetable() const { return timetable_; }
    // The period going on now, if any.
    std::optional<PeriodOccurrence> current() const;

    // Acts on a turn of the timetable that has come; the timer calls it.
    void check();
    int nextCheckMs() const { return timer_.isActive() ? timer_.interval() : -1; }

signals:
    void periodStarted(const hushnow::PeriodOccurrence& period);
    void periodEnded(const hushnow::PeriodOccurrence& period);

private:
    void reload();
    QDateTime now() const;

    AudioMonitor& monitor_;
    ListeningPause& pause_;
    Settings& settings_;
    WallClock wallClock_;
    Timetable timetable_;
    std::optional<PeriodOccurrence> inside_;  // as of the last check
    QTimer timer_;
    bool started_ = false;
};

}  // namespace hushnow
