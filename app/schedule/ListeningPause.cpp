#include "app/schedule/ListeningPause.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"

#include <QLocale>

#include <algorithm>

namespace hushnow {

ListeningPause::ListeningPause(AudioMonitor& monitor, Settings& settings, WallClock wallClock, QObject* parent)
    : QObject(parent), monitor_(monitor), settings_(settings), wallClock_(std::move(wallClock)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ListeningPause::check);
    connect(&monitor_, &AudioMonitor::statusChanged, this, [this](const MonitorStatus& status) {
        // Someone started listening by other means: the pause is over.
        if (paused_ && !stopping_ && status.isRunning()) end();
    });
}

QDateTime ListeningPause::now() const { return wallClock_ ? wallClock_() : QDateTime::currentDateTimeUtc(); }

void ListeningPause::setLessonEnd(LessonEnd lessonEnd) { lessonEnd_ = std::move(lessonEnd); }

bool ListeningPause::canPauseForLesson() const {
    if (!lessonEnd_) return false;
    const std::optional<QDateTime> end = lessonEnd_();
    return end && *end > now();
}

void ListeningPause::pauseFor(std::chrono::seconds duration) {
    if (duration.count() <= 0) return;
    pauseUntil(now().addSecs(duration.count()));
}

bool ListeningPause::pauseForLesson() {
    if (!canPauseForLesson()) return false;
    pauseUntil(*lessonEnd_());
    forLesson_ = true;
    return true;
}

void ListeningPause::pauseUntilResumed() { pauseUntil(std::nullopt); }

void ListeningPause::pauseUntil(std::optional<QDateTime> until) {
    paused_ = true;
    forLesson_ = false;
    until_ = std::move(until);
    stopping_ = true;
    monitor_.stop();
    stopping_ = false;
    // Stopping records that listening was switched off. A pause with an end
    // is not that: a restart in the meantime should listen again.
    if (until_) settings_.setIsMonitoring(true);
    arm();
    emit changed();
}

void ListeningPause::resume() {
    end();
    if (!monitor_.status().isRunning()) monitor_.start();
}

void ListeningPause::end() {
    if (!paused_) return;
    paused_ = false;
    forLesson_ = false;
    until_.reset();
    timer_.stop();
    emit changed();
}

void ListeningPause::check() {
    if (!paused_ || !until_) return;
    if (now() >= *until_) {
        // The end of the lesson stops listening by itself; the next lesson starts it.
        if (forLesson_)
            end();
        else
            resume();
        return;
    }
    arm();
}

void ListeningPause::arm() {
    if (!until_) {
        timer_.stop();
        return;
    }
    const qint64 left = now().msecsTo(*until_);
    // The timer runs on the monotonic clock, which stands still while the
    // machine sleeps: never trust it for long.
    timer_.start(static_cast<int>(std::clamp<qint64>(left, 0, longestWaitMs)));
}

QString ListeningPause::statusText() const {
    if (!paused_ || !until_) return {};
    const QDateTime local = until_->toLocalTime();
    const QDateTime today = now().toLocalTime();
    const QString time = local.time().toString(QStringLiteral("HH:mm"));
    if (local.date() == today.date()) return QStringLiteral("Paused until ") + time;
    return QStringLiteral("Paused until ") + QLocale::c().toString(local.date(), QStringLiteral("ddd")) +
           QLatin1Char(' ') + time;
}

}  // namespace hushnow
