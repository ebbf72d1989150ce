/*
 * Turns the timetable in the settings into starts and stops of listening. Calling start, or a
 * change of the settings' timetable after that, re-reads the text and runs check. check compares
 * the period going on now with the one seen at the last check, stops listening when a period is
 * over and resumes the pause when one begins, then arms a single-shot timer for the next turn. The
 * pause asks back through the lesson-end callback, so a pause can end with the current period.
 */
#include "app/schedule/TimetableDriver.h"

#include "app/audio/AudioMonitor.h"
#include "app/schedule/ListeningPause.h"
#include "app/settings/Settings.h"

#include <algorithm>

namespace hushnow {

TimetableDriver::TimetableDriver(AudioMonitor& monitor, ListeningPause& pause, Settings& settings, WallClock wallClock,
                                 QObject* parent)
    : QObject(parent), monitor_(monitor), pause_(pause), settings_(settings), wallClock_(std::move(wallClock)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TimetableDriver::check);
    // Until start has been called, a settings change is ignored, so nothing follows the timetable
    // before then.
    connect(&settings_, &Settings::timetableChanged, this, [this] {
        if (started_) reload();
    });
    pause_.setLessonEnd([this]() -> std::optional<QDateTime> {
        if (const std::optional<PeriodOccurrence> p = current()) return p->end;
        return std::nullopt;
    });
}

// The callback captures this, so it is cleared here before the driver goes away.
TimetableDriver::~TimetableDriver() { pause_.setLessonEnd({}); }

void TimetableDriver::start() { reload(); }

QDateTime TimetableDriver::now() const {
    return (wallClock_ ? wallClock_() : QDateTime::currentDateTime()).toLocalTime();
}

std::optional<PeriodOccurrence> TimetableDriver::current() const { return timetable_.at(now()); }

void TimetableDriver::reload() {
    started_ = true;
    timetable_ = Timetable::fromText(settings_.timetable());
    check();
}

void TimetableDriver::check() {
    const QDateTime at = now();
    const std::optional<PeriodOccurrence> period = timetable_.at(at);
    // Whole occurrences are compared, dates included, so back-to-back periods count as a change:
    // at 09:00 a Maths 08:15-09:00 followed by Physics 09:00-09:45 ends Maths and starts Physics
    // in the same check.
    if (period != inside_) {
        const std::optional<PeriodOccurrence> ended = inside_;
        inside_ = period;
        if (ended) {
            // The lesson is over: a pause for it ends with it, and so does listening.
            pause_.endWithoutListening();
            // Waiting for the server or for sound to come is listening still.
            if (monitor_.status().isRunning() || monitor_.status().kind() == MonitorStatus::Kind::serverRestarting ||
                monitor_.status().kind() == MonitorStatus::Kind::interrupted)
                monitor_.stop();
            emit periodEnded(*ended);
        }
        if (period) {
            emit periodStarted(*period);
            pause_.resume();
        }
    }
    const std::optional<QDateTime> next = timetable_.nextChange(at);
    // With no next turn there is nothing to wait for, so the timer is switched off rather than
    // left with a stale interval.
    if (!next) {
        timer_.stop();
        return;
    }
    // The timer's clock stands still while the machine sleeps: look again soon.
    timer_.start(static_cast<int>(std::clamp<qint64>(at.msecsTo(*next), 0, ListeningPause::longestWaitMs)));
}

}  // namespace hushnow
