#include "app/history/LessonRecorder.h"

#include "app/audio/AudioMonitor.h"
#include "app/history/LessonStore.h"
#include "app/platform/Clock.h"
#include "app/settings/Settings.h"

namespace hushnow {
namespace {

// A batch that could not be written, followed by the next: the lesson's
// figures are the later ones, the rows both. Seconds and signs are stored
// by their number, so a sign still open in the first is replaced by its
// later state.
void appendLater(LessonBatch& earlier, LessonBatch&& later) {
    earlier.lesson = later.lesson;
    earlier.seconds.insert(earlier.seconds.end(), later.seconds.begin(), later.seconds.end());
    earlier.signs.insert(earlier.signs.end(), later.signs.begin(), later.signs.end());
    earlier.changes.insert(earlier.changes.end(), later.changes.begin(), later.changes.end());
}

}  // namespace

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
    } else if (monitor_.status().kind() == MonitorStatus::Kind::serverRestarting) {
        // The same lesson goes on once the sound server is back. A tick of
        // the cleared state closes a sign that was up; what the lesson has
        // so far is written now.
        onTick();
        write();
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
    if (unwritten_) {
        appendLater(*unwritten_, std::move(batch));
        batch = std::move(*unwritten_);
        unwritten_.reset();
    }
    const int generation = store_.generation();
    if (store_.write(*lessonId_, batch)) return;
    // Kept for the next write (a full disk may have room again), so a failed
    // write loses nothing. A store that started afresh lost the lesson with
    // the damaged file: it begins again there from what is left.
    unwritten_ = std::move(batch);
    if (store_.generation() != generation) lessonId_.reset();
}

void LessonRecorder::endLesson() {
    if (!tally_) return;
    writeTimer_.stop();
    tally_->finish(clock_.now());
    write();
    tally_.reset();
    lessonId_.reset();
    unwritten_.reset();
}

}  // namespace hushnow
