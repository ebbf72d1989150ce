// Publishing and the trigger: the main-thread half of the monitor, 30 ticks a
// second while listening.
#include "app/audio/AudioMonitor.h"

#include "app/platform/Diagnostics.h"
#include "app/settings/Settings.h"
#include "dsp/CompressorCurve.h"
#include "dsp/HoldTiming.h"

namespace hushnow {
namespace {

constexpr double peakHoldSeconds = 1.5;

}  // namespace

void AudioMonitor::startUITimer() {
    // One timer object, restarted: there is never a second one running.
    uiTimer_.start();
}

void AudioMonitor::pump() {
    if (setupPending_) flushDetectorSetup();
    const PendingLevels::Levels levels = path_.pending().take();
    LevelSnapshot s;
    s.envelopeDb = levels.envelopeDb;
    s.rawEnvelopeDb = levels.rawEnvelopeDb;
    s.peakDb = levels.peakDb;
    const double now = clock_.now();
    if (lastTickAt_ && now - *lastTickAt_ > sleepGapSeconds) resumeAfterGap(now - *lastTickAt_);
    lastTickAt_ = now;
    // Records the capture thread has since let go of are freed here, on the
    // main thread.
    path_.reclaim();

    // A higher peak is taken at once; a held one falls to the current peak
    // once it is older than the hold.
    if (peakHoldValue_ < s.peakDb || now - peakHoldStamp_ > peakHoldSeconds) {
        peakHoldValue_ = s.peakDb;
        peakHoldStamp_ = now;
    }
    s.peakHoldDb = peakHoldValue_;

    const double thresholdDb = settings_.thresholdDb();
    s.gainReductionDb =
        CompressorCurve::gainReductionDb(s.envelopeDb, thresholdDb, settings_.ratio(), settings_.kneeDb());
    s.isOver = thresholdDb <= s.envelopeDb;

    if (s.isOver) {
        underThresholdSince_.reset();
        if (!overThresholdSince_) overThresholdSince_ = now;
        s.overSince = overThresholdSince_;
        if (!isTriggered_ && holdElapsed(*overThresholdSince_, now, settings_.holdOnMs())) setIsTriggered(true);
    } else {
        overThresholdSince_.reset();
        s.overSince.reset();
        if (!underThresholdSince_) underThresholdSince_ = now;
        if (isTriggered_ && holdElapsed(*underThresholdSince_, now, settings_.holdOffMs())) setIsTriggered(false);
    }

    const double makeupDb = settings_.autoMakeup() ? settings_.automaticMakeupDb() : settings_.makeupGainDb();
    history_.append(LevelHistorySample{
        static_cast<float>(s.envelopeDb),
        static_cast<float>(s.rawEnvelopeDb),
        static_cast<float>(s.peakDb),
        static_cast<float>(thresholdDb),
        isTriggered_,
        static_cast<float>(s.rawEnvelopeDb - s.gainReductionDb + makeupDb),
    });

    snapshot_ = s;
    emit published();
}

void AudioMonitor::resumeAfterGap(double gapSeconds) {
    // The room was not heard in the gap: neither quiet nor loud for it, and
    // a sign from before it is not the room of now.
    overThresholdSince_.reset();
    underThresholdSince_.reset();
    peakHoldValue_ = -120;
    if (isTriggered_) setIsTriggered(false);
    Diagnostics::log(QStringLiteral("no publishing tick for %1 s (the machine slept?): the holds start again")
                         .arg(gapSeconds, 0, 'f', 0));
}

void AudioMonitor::setIsTriggered(bool value) {
    if (isTriggered_ == value) return;
    isTriggered_ = value;
    emit isTriggeredChanged(value);
    emit changed();
    if (onTriggerChange_) onTriggerChange_(value);
}

}  // namespace hushnow
