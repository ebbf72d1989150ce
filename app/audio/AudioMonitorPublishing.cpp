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
    const double now = clock_.now();
    if (keepsListening_ && !soundArrives(now)) return;
    const PendingLevels::Levels levels = path_.pending().take();
    LevelSnapshot s;
    s.envelopeDb = levels.envelopeDb;
    s.rawEnvelopeDb = levels.rawEnvelopeDb;
    s.peakDb = levels.peakDb;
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

bool AudioMonitor::soundArrives(double now) {
    const std::uint64_t epoch = processEpoch_.load(std::memory_order_acquire);
    const bool stalled = interruption_ == Interruption::stalled;
    // A tick long after the last (the machine slept) waits afresh.
    const bool slept = lastTickAt_ && now - *lastTickAt_ > sleepGapSeconds;
    if (epoch != epochAtTick_ || (slept && !stalled)) {
        if (stalled) {
            // The levels from before are not the room of now; the holds start again.
            overThresholdSince_.reset();
            underThresholdSince_.reset();
            peakHoldValue_ = -120;
            lastTickAt_ = now;
            setStatus(MonitorStatus::running(standInNotice_));
            Diagnostics::log(QStringLiteral("sound arrives again: listening"));
        }
        epochAtTick_ = epoch;
        soundSeenAt_ = now;
        return true;
    }
    if (stalled) {
        lastTickAt_ = now;  // still ticking: the wait is no sleep
        return false;
    }
    if (now - soundSeenAt_ < stalledInputSeconds) return true;

    // No buffer for a while though the stream stands (a server stopped or
    // hung): the last level would be shown as live, and a sign left up.
    overThresholdSince_.reset();
    underThresholdSince_.reset();
    peakHoldValue_ = -120;
    if (isTriggered_) setIsTriggered(false);
    snapshot_ = LevelSnapshot{};
    lastTickAt_ = now;
    setStatus(MonitorStatus::interrupted("Sound server not responding\u2026"));
    interruption_ = Interruption::stalled;
    Diagnostics::log(
        QStringLiteral("no sound for %1 s: waiting for the sound server").arg(now - soundSeenAt_, 0, 'f', 1));
    return false;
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
