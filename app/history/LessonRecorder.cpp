#include "app/history/LessonRecorder.h"

#include "app/audio/AudioMonitor.h"
#include "app/audio/LevelReadout.h"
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
    endTimer_.setSingleShot(true);
    endTimer_.setInterval(static_cast<int>(resumeWithinSeconds * 1000));
    connect(&endTimer_, &QTimer::timeout, this, &LessonRecorder::endLesson);
    connect(&monitor_, &AudioMonitor::statusChanged, this, &LessonRecorder::onStatusChanged);
    connect(&monitor_, &AudioMonitor::published, this, &LessonRecorder::onTick);
    // Retention is applied as the history is first used and whenever it changes.
    store_.applyRetention(wallClock_());
    connect(&store_, &LessonStore::retentionChanged, this, [this] { store_.applyRetention(wallClock_()); });
    connect(&store_, &LessonStore::lessonsRemoved, this, &LessonRecorder::restartIfDeleted);
    // With the history off nothing is written; what was written stays until deleted.
    connect(&monitor_.settings(), &Settings::historyEnabledChanged, this, [this](bool enabled) {
        if (!enabled) endLesson();
        onStatusChanged();
    });
    onStatusChanged();
}

LessonRecorder::~LessonRecorder() { endLesson(); }

void LessonRecorder::onStatusChanged() {
    if (!monitor_.settings().historyEnabled()) return;
    if (monitor_.status().isRunning()) {
        if (tally_ && tally_->isPaused()) {
            endTimer_.stop();
            if (clock_.now() - tally_->pausedAt() <= resumeWithinSeconds) {
                tally_->resume(clock_.now());
                writeTimer_.start();
                return;
            }
            endLesson();
        }
        if (!tally_) beginLesson();
    } else if (tally_ && !tally_->isPaused()) {
        writeTimer_.stop();
        tally_->pause(clock_.now());
        write();
        endTimer_.start();
    }
}

void LessonRecorder::beginLesson() {
    const Settings& settings = monitor_.settings();
    tally_.emplace(wallClock_(), clock_.now(), settings.thresholdDb(), settings.mode());
    if (lessonName_) tally_->setName(lessonName_());
    lessonId_ = store_.beginLesson(tally_->lesson());
    writeTimer_.start();
}

void LessonRecorder::onTick() {
    if (!tally_) return;
    const LevelSnapshot& snapshot = monitor_.snapshot();
    const Settings& settings = monitor_.settings();
    tally_->tick({clock_.now(), snapshot.envelopeDb, snapshot.rawEnvelopeDb, snapshot.isOver, monitor_.isTriggered(),
                  settings.thresholdDb(), settings.mode(), LevelReadout::calibration(settings)});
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
    if (store_.generation() != generation) {
        lessonId_.reset();
        return;
    }
    restartIfDeleted();
}

void LessonRecorder::restartIfDeleted() {
    if (!tally_ || !lessonId_ || !store_.isOpen() || store_.hasLesson(*lessonId_)) return;
    // The lesson being recorded was deleted: nothing of it is written again,
    // and listening, if it goes on, is a new lesson from now.
    const bool listening = !tally_->isPaused();
    writeTimer_.stop();
    endTimer_.stop();
    tally_.reset();
    lessonId_.reset();
    unwritten_.reset();
    if (listening) beginLesson();
}

void LessonRecorder::startNewLesson() {
    endLesson();
    if (monitor_.settings().historyEnabled() && monitor_.status().isRunning()) beginLesson();
}

void LessonRecorder::endLesson() {
    if (!tally_) return;
    writeTimer_.stop();
    endTimer_.stop();
    tally_->finish(clock_.now());
    write();
    const Lesson lesson = tally_->lesson();
    const std::optional<std::int64_t> id = lessonId_;
    tally_.reset();
    lessonId_.reset();
    unwritten_.reset();
    // A moment of listening with nothing loud (a pause toggled, a device
    // tried) is not a lesson.
    if (id && lesson.listenedSeconds() < shortestKeptSeconds && lesson.loudSeconds <= 0) store_.removeLesson(*id);
}

}  // namespace hushnow
