/*
 * Turns the monitor's ticks into one lesson's running totals and into batches of what changed
 * since the last batch. Each tick moves a never-decreasing offset from startTime_ forward, and the
 * time since the previous tick goes to the loud time, the energy average, the open sign and the
 * open second. pause, resume and finish close the open sign and second and record gaps; after
 * finish every call is ignored.
 */
#include "app/history/LessonTally.h"

#include <algorithm>
#include <cmath>

namespace hushnow {
namespace {

// Levels below -140 dB count as -140, so power() of silence gives 1e-14 rather than 0, and
// decibels() of a zero sum gives -140 rather than -inf.
constexpr double floorDb = -140;

double power(double db) { return std::pow(10.0, std::max(db, floorDb) / 10.0); }
double decibels(double power) { return power > 0 ? std::max(10.0 * std::log10(power), floorDb) : floorDb; }

}  // namespace

// The starting threshold and detector are queued as a change at offset 0, so the first batch
// carries them.
LessonTally::LessonTally(const QDateTime& startedAt, double startTime, double thresholdDb, DetectorMode detector)
    : startTime_(startTime) {
    lesson_.startedAt = startedAt.toUTC();
    lesson_.thresholdDb = thresholdDb;
    lesson_.detector = detector;
    current_ = {0, thresholdDb, detector};
    pendingChanges_.push_back(current_);
}

void LessonTally::tick(const Tick& tick) {
    if (finished_ || paused_) return;
    // Offsets never go back, so a late tick gets dt 0. With startTime_ 100, lastOffset_ 2.0 and
    // tick.time 102.5, offset is 2.5 and dt is 0.5.
    const double offset = std::max(tick.time - startTime_, lastOffset_);
    const double dt = offset - lastOffset_;
    lastOffset_ = offset;
    lesson_.durationSeconds = offset;

    if (tick.isOver) lesson_.loudSeconds += dt;
    weightedEnergy_ += power(tick.roomDb) * dt;
    // Energy mean weighted by time: the power-seconds sum divided by the listened seconds, turned
    // back into dB.
    if (lesson_.listenedSeconds() > 0) lesson_.averageDb = decibels(weightedEnergy_ / lesson_.listenedSeconds());
    lesson_.loudestDb = std::max(lesson_.loudestDb, tick.roomDb);
    // The room's figures are all in dBFS; the latest calibration reads them.
    lesson_.splOffsetDb = tick.splOffsetDb;

    if (tick.thresholdDb != current_.thresholdDb || tick.detector != current_.detector)
        addChange(offset, tick.thresholdDb, tick.detector);

    // The sign's interval runs from the tick that raised it to the one that lowered it.
    if (signUp_) {
        // An open sign grows to this tick, and since its end changed it is sent again in the next
        // batch.
        SignInterval& open = signs_.back();
        lesson_.signSeconds += offset - open.endSeconds;
        open.endSeconds = offset;
        signUp_ = tick.triggered;
        firstUnsentSign_ = std::min(firstUnsentSign_, static_cast<int>(signs_.size()) - 1);
    } else if (tick.triggered) {
        // A new interval starts with zero length, and its id is its position in signs_.
        signs_.push_back({static_cast<int>(signs_.size()), offset, offset});
        lesson_.signCount = static_cast<int>(signs_.size());
        signUp_ = true;
    }

    // Ticks are grouped by whole second of offset; the first tick of a new second closes the
    // previous group.
    const int index = static_cast<int>(std::floor(offset));
    if (second_ && second_->index != index) closeSecond();
    if (!second_) second_ = OpenSecond{index, -120.0f, 0, 0};
    second_->maxDb = std::max(second_->maxDb, static_cast<float>(std::max(tick.envelopeDb, floorDb)));
    second_->energy += power(tick.envelopeDb);
    ++second_->ticks;
}

void LessonTally::finish(double time) {
    if (finished_) return;
    // Pausing first closes the last second and any open sign.
    if (!paused_) pause(time);
    // A pause that is not followed by more listening is the lesson's end, not a gap.
    finished_ = true;
}

void LessonTally::pause(double time) {
    if (finished_ || paused_) return;
    const double offset = std::max(time - startTime_, lastOffset_);
    lesson_.durationSeconds = offset;
    lastOffset_ = offset;
    closeSign(offset);
    closeSecond();
    paused_ = true;
}

void LessonTally::resume(double time) {
    if (finished_ || !paused_) return;
    const double offset = std::max(time - startTime_, lastOffset_);
    // The gap runs from the pause's offset to now: paused at 30 and resumed at 45 adds 15 paused
    // seconds.
    const ListeningGap gap{lastOffset_, offset};
    pendingGaps_.push_back(gap);
    lesson_.pausedSeconds += gap.endSeconds - gap.startSeconds;
    lesson_.durationSeconds = offset;
    lastOffset_ = offset;
    paused_ = false;
}

void LessonTally::closeSign(double offset) {
    if (!signUp_) return;
    SignInterval& open = signs_.back();
    lesson_.signSeconds += offset - open.endSeconds;
    open.endSeconds = offset;
    firstUnsentSign_ = std::min(firstUnsentSign_, static_cast<int>(signs_.size()) - 1);
    signUp_ = false;
}

LessonBatch LessonTally::takeBatch() {
    LessonBatch batch;
    batch.lesson = lesson_;
    batch.seconds.swap(pendingSeconds_);
    batch.changes.swap(pendingChanges_);
    batch.gaps.swap(pendingGaps_);
    batch.signs.assign(signs_.begin() + firstUnsentSign_, signs_.end());
    // The open interval goes again with the next batch, longer.
    firstUnsentSign_ = signUp_ ? static_cast<int>(signs_.size()) - 1 : static_cast<int>(signs_.size());
    return batch;
}

void LessonTally::closeSecond() {
    if (!second_) return;
    pendingSeconds_.push_back(
        {second_->index, second_->maxDb, static_cast<float>(decibels(second_->energy / std::max(second_->ticks, 1)))});
    second_.reset();
}

void LessonTally::addChange(double at, double thresholdDb, DetectorMode detector) {
    current_ = {at, thresholdDb, detector};
    pendingChanges_.push_back(current_);
}

}  // namespace hushnow
