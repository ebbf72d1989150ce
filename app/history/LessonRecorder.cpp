#include "app/history/LessonRecorder.h"

#include "app/audio/AudioMonitor.h"
#include "app/history/LessonStore.h"
#include "app/platform/Clock.h"
#include "app/settings/Settings.h"

namespace hushnow {

LessonRecorder::LessonRecorder(AudioMonitor& monitor, LessonStore& store, Clock& clock, WallClock wallClock,
                               QObject* parent)
    : QObject(parent), monitor_(monitor), store_(store), clock_(clock), wallClock_(std::move(wallClock)) {
    if (!wallClock_) wallClock_ = [] { return QDateTime::currentDateTimeUtc(); };
    writeTimer_.setInterval(writeIntervalMs);
    connect(&writeTimer_, &QTimer::timeout, this, &LessonRecorder::write);
    connect(&monitor_, &AudioMonitor::statusChanged, this, &LessonRecorder::onStatusChanged);
    connect(&monitor_, &AudioMonitor::published, this, &LessonRecorder::onTick);
    // Retention is applied as the history is first used and whenever it changes.
    store_.applyRetention(wallClock_());
    connect(&store_, &LessonStore::retentionChanged, this, [this] { store_.applyRetention(wallClock_()); });
    onStatusChanged();
}

LessonRecorder::~LessonRecorder() { endLesson(); }

void LessonRecorder::onStatusChanged() {
    if (monitor_.status().isRunning()) {
        if (!tally_) beginLesson();
    } else {
        endLesson();
    }
}

void LessonRecorder::beginLesson() {
    const Settings& settings = monitor_.settings();
    tally_.emplace(wallClock_(), clock_.now(), settings.thresholdDb(), settings.mode());
    lessonId_ = store_.beginLesson(tally_->lesson());
    writeTimer_.start();
}

void LessonRecorder::onTick() {
    if (!tally_) return;
    const LevelSnapshot& snapshot = monitor_.snapshot();
    const Settings& settings = monitor_.settings();
    tally_->tick({clock_.now(), snapshot.envelopeDb, snapshot.isOver, monitor_.isTriggered(), settings.thresholdDb(),
                  settings.mode()});
}

void LessonRecorder::write() {
    if (!tally_) return;
    // A store that could not take the lesson when it began is asked again.
    if (!lessonId_) lessonId_ = store_.beginLesson(tally_->lesson());
    if (!lessonId_) return;
    LessonBatch batch = tally_->takeBatch();
    const int generation = store_.generation();
    // A store that started afresh lost the lesson with the damaged file: it
    // begins again there from what is left.
    if (!store_.write(*lessonId_, batch) && store_.generation() != generation) lessonId_.reset();
}

void LessonRecorder::endLesson() {
    if (!tally_) return;
    writeTimer_.stop();
    tally_->finish(clock_.now());
    write();
    tally_.reset();
    lessonId_.reset();
}

}  // namespace hushnow
