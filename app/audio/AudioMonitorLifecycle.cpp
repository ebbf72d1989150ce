// Starting and stopping: microphone permission, input device, buffer sizes,
// the format check, the tap, pass-through and the publishing timer; and the
// reconfiguration of the detector when its settings change.
#include "app/audio/AudioMonitor.h"

#include "app/audio/AudioDevices.h"
#include "app/audio/AudioOutput.h"
#include "app/platform/Diagnostics.h"
#include "app/settings/Settings.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace hushnow {
namespace {

constexpr double passthroughFallbackFrames = 4800;

}  // namespace

double AudioMonitor::currentSampleRate() const {
    const double rate = engine_->isRunning() ? runningFormat_.sampleRate : fallbackSampleRate;
    return rate > 0 ? rate : fallbackSampleRate;
}

int AudioMonitor::inputChannels() const { return engine_->isRunning() ? runningFormat_.channelCount : 0; }

void AudioMonitor::setStatus(MonitorStatus status) {
    if (status.kind() != MonitorStatus::Kind::interrupted) interruption_ = Interruption::none;
    if (status_ == status) return;
    status_ = std::move(status);
    emit statusChanged(status_);
    emit changed();
}

void AudioMonitor::start() {
    // Still running, only waiting for sound to arrive again.
    if (status_.isRunning() || interruption_ == Interruption::stalled) return;
    switch (permission_.authorizationStatus()) {
        case MicrophoneAuthorization::authorized:
            startEngine();
            return;
        case MicrophoneAuthorization::notDetermined: {
            // The answer may come on any thread; it is carried to the main thread
            // and dropped there if the monitor has gone in the meantime.
            auto self = std::make_shared<QPointer<AudioMonitor>>(this);
            permission_.requestAccess([self](bool granted) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, granted] {
                        if (AudioMonitor* monitor = self->data()) monitor->onPermissionAnswer(granted);
                    },
                    Qt::QueuedConnection);
            });
            return;
        }
        case MicrophoneAuthorization::restricted:
        case MicrophoneAuthorization::denied:
            setStatus(MonitorStatus::permissionDenied());
            settings_.setIsMonitoring(false);
            return;
    }
}

void AudioMonitor::onPermissionAnswer(bool granted) {
    if (granted) {
        startEngine();
    } else {
        setStatus(MonitorStatus::permissionDenied());
        settings_.setIsMonitoring(false);
    }
}

void AudioMonitor::startEngine() {
    // A start that the permission answer brings after another start has
    // already succeeded changes nothing.
    if (status_.isRunning()) return;

    applyInputDevice();
    if (settings_.processAudio()) requestSmallBuffers();

    const AudioFormat format = engine_->inputFormat();
    if (!format.isUsable()) {
        if (reconnecting_ && engine_->lastErrorIsUnreachableServer()) return scheduleReconnect();
        if (engine_->lastErrorIsUnreachableServer()) {
            // Not the device's fault: say so, or the user goes looking at the microphone.
            setStatus(MonitorStatus::failed("Could not reach the sound server: " +
                                            engine_->lastError().value_or("no answer")));
        } else if (keepsListening_ && settings_.inputDeviceUID() &&
                   !AudioDevices::deviceID(settings_.inputDeviceUID()->toStdString(), devices_)) {
            // The chosen input went and no other can stand in.
            listenToNothing();
        } else {
            setStatus(MonitorStatus::failed("Input device reported no usable format."));
        }
        return;
    }

    path_.prepare(DetectionPath::defaultMaxFrames);
    path_.reset();
    // At the rate the engine is about to run at: it is not running yet, so
    // the current rate would still be the fallback.
    publishDetectorSetup(format.sampleRate);
    history_.clear();

    engine_->removeTap();
    bufferSizeUnknown_.store(true, std::memory_order_relaxed);
    engine_->installTap(requestedBufferFrames, [this](const AudioBufferView& buffer) { process(buffer); });

    engine_->prepare();
    if (const std::optional<std::string> error = engine_->start()) {
        if (reconnecting_ && engine_->lastErrorIsUnreachableServer()) return scheduleReconnect();
        setStatus(MonitorStatus::failed(*error));
        settings_.setIsMonitoring(false);
        return;
    }

    runningFormat_ = format;
    runningSampleRate_.store(format.sampleRate, std::memory_order_relaxed);
    epochAtTick_ = processEpoch_.load(std::memory_order_acquire);
    soundSeenAt_ = clock_.now();
    if (settings_.processAudio()) startPassthrough();
    setStatus(MonitorStatus::running(standInNotice_));
    settings_.setIsMonitoring(true);
    startUITimer();
}

void AudioMonitor::applyInputDevice() {
    const std::optional<QString> uid = settings_.inputDeviceUID();
    standInNotice_.clear();
    if (uid) {
        if (const auto id = AudioDevices::deviceID(uid->toStdString(), devices_)) {
            if (const auto name = inputName(*id)) chosenInputName_ = *name;
            if (engine_->setInputDevice(*id) != 0) {
                // Refused: forget the choice and use the default input. A
                // server that is not there refuses nothing; the choice stays.
                if (!engine_->lastErrorIsUnreachableServer()) settings_.setInputDeviceUID(std::nullopt);
            } else {
                inputDeviceWasChosen_ = true;
                return;
            }
        }
    }
    // The engine keeps a device once chosen; going back to the default input
    // means pointing it at the device that is the default now.
    if (inputDeviceWasChosen_) {
        if (const auto id = devices_.defaultInputDevice(); id && *id != 0 && engine_->setInputDevice(*id) == 0)
            inputDeviceWasChosen_ = false;
    }
    // A chosen input that is not connected (unplugged): the default stands
    // in, and the status says so, naming both.
    // (A server that does not answer names no default: nothing to say then.)
    if (!keepsListening_ || !settings_.inputDeviceUID()) return;
    if (const auto standIn = devices_.defaultInputDevice()) {
        const std::string chosen =
            chosenInputName_.empty() ? settings_.inputDeviceUID()->toStdString() : chosenInputName_;
        standInNotice_ = chosen + " is not connected: listening to " +
                         inputName(*standIn).value_or("the default input") + " instead";
    }
}

std::optional<std::string> AudioMonitor::inputName(std::uint32_t id) {
    for (const AudioDeviceRecord& record : devices_.devices())
        if (record.id == id && record.inputChannels > 0) return record.name;
    return std::nullopt;
}

void AudioMonitor::requestSmallBuffers() {
    QStringList notes;

    std::optional<std::uint32_t> inputId;
    if (const auto uid = settings_.inputDeviceUID()) inputId = AudioDevices::deviceID(uid->toStdString(), devices_);
    if (!inputId) {
        if (const auto id = devices_.defaultInputDevice(); id && *id != 0) inputId = id;
    }
    if (inputId) {
        if (const auto granted = AudioDevices::setBufferFrameSize(requestedBufferFrames, *inputId, devices_))
            notes << QStringLiteral("input %1").arg(*granted);
    }

    if (const auto uid = settings_.outputDeviceUID()) {
        if (const auto outputId = AudioDevices::outputDeviceID(uid->toStdString(), devices_)) {
            if (const auto granted = AudioDevices::setBufferFrameSize(requestedBufferFrames, *outputId, devices_))
                notes << QStringLiteral("output %1").arg(*granted);
        }
    }

    if (!notes.isEmpty()) Diagnostics::log(QStringLiteral("buffer frames: ") + notes.join(QStringLiteral(", ")));
}

void AudioMonitor::startPassthrough() {
    if (output_) {
        output_->selectOutputDevice(settings_.outputDeviceUID());
        const int frames = lastBufferFrames();
        output_->ring().configure(frames > 0 ? frames : static_cast<int>(passthroughFallbackFrames),
                                  currentSampleRate());
        output_->ring().reset();
        output_->setPassthroughRate(currentSampleRate());
        output_->setPassingThrough(true);
        output_->startIfNeeded();
    }
    path_.resetGain();
}

void AudioMonitor::stop() { halt(MonitorStatus::stopped()); }

// Capture and pass-through off, the status left as it is.
void AudioMonitor::silence() {
    if (output_) {
        output_->setPassingThrough(false);
        output_->ring().reset();
    }
    uiTimer_.stop();
    lastTickAt_.reset();
    ++reconnectAttempt_;
    if (engine_->isRunning() || status_.isRunning()) {
        engine_->removeTap();
        engine_->stop();
    }
    runningSampleRate_.store(0, std::memory_order_relaxed);
}

// stop(), ending in the given status: a capture failure ends in failed
// rather than stopped, without passing through stopped on the way.
void AudioMonitor::halt(MonitorStatus finalStatus) {
    silence();

    // Waiting for the server or an input is not switching off: the choice to listen stays.
    const bool switchedOff = finalStatus.kind() != MonitorStatus::Kind::serverRestarting &&
                             finalStatus.kind() != MonitorStatus::Kind::interrupted;
    setStatus(std::move(finalStatus));
    if (switchedOff) settings_.setIsMonitoring(false);

    overThresholdSince_.reset();
    underThresholdSince_.reset();
    if (isTriggered_) setIsTriggered(false);

    snapshot_ = LevelSnapshot{};
    history_.clear();
    path_.pending().clear();
}

void AudioMonitor::onCaptureFailure(const std::string& reason) {
    // A report from a start that has already been stopped is stale; a
    // server that stopped sending sound may well go on to drop the stream.
    if (!status_.isRunning() && interruption_ != Interruption::stalled) return;
    if (keepsListening_ && engine_->lastFailureLostServer()) {
        halt(MonitorStatus::serverRestarting());
        Diagnostics::log("listening interrupted: " + reason + "; waiting for the sound server");
        reconnectDelayMs_ = firstReconnectDelayMs;
        scheduleReconnect();
        return;
    }
    if (keepsListening_ && settings_.inputDeviceUID()) {
        // The chosen input went away (a USB microphone unplugged).
        Diagnostics::log("listening interrupted: " + reason + "; the default input stands in");
        restartOnAnotherInput();
        return;
    }
    halt(MonitorStatus::failed(reason));
    Diagnostics::log("listening stopped: " + reason);
}

// From one input to another without passing through stopped: the lesson
// and the views carry on, and the status changes once, to what it ends in.
void AudioMonitor::restartOnAnotherInput() {
    silence();
    overThresholdSince_.reset();
    underThresholdSince_.reset();
    if (isTriggered_) setIsTriggered(false);
    snapshot_ = LevelSnapshot{};
    status_ = MonitorStatus::stopped();
    startEngine();
}

void AudioMonitor::listenToNothing() {
    const std::string chosen =
        chosenInputName_.empty() ? settings_.inputDeviceUID().value_or(QString()).toStdString() : chosenInputName_;
    halt(MonitorStatus::interrupted(chosen + " is not connected: listening to nothing"));
    interruption_ = Interruption::noInput;
    Diagnostics::log("no input is connected: listening to nothing until one is");
}

void AudioMonitor::returnToChosenInput() {
    if (interruption_ == Interruption::noInput) {
        const std::optional<QString> uid = settings_.inputDeviceUID();
        const bool chosenIsBack = uid && AudioDevices::deviceID(uid->toStdString(), devices_);
        if (!chosenIsBack && !devices_.defaultInputDevice()) return;
        Diagnostics::log(chosenIsBack ? "the chosen input is connected again: listening to it"
                                      : "an input is connected: listening to it");
        restartOnAnotherInput();
        return;
    }
    if (!status_.isRunning() || standInNotice_.empty()) return;
    const std::optional<QString> uid = settings_.inputDeviceUID();
    if (!uid || !AudioDevices::deviceID(uid->toStdString(), devices_)) return;
    Diagnostics::log("the chosen input is connected again: listening to it");
    restartOnAnotherInput();
}

void AudioMonitor::scheduleReconnect() {
    const int attempt = ++reconnectAttempt_;
    QTimer::singleShot(reconnectDelayMs_, this, [this, attempt] {
        if (attempt == reconnectAttempt_) reconnect();
    });
    // A server that restarts answers within a second or two; one that is
    // gone for longer is asked every few seconds, not hammered.
    reconnectDelayMs_ = std::min(2 * reconnectDelayMs_, longestReconnectDelayMs);
}

void AudioMonitor::reconnect() {
    if (status_.kind() != MonitorStatus::Kind::serverRestarting) return;
    reconnecting_ = true;
    startEngine();
    reconnecting_ = false;
    if (status_.isRunning()) Diagnostics::log("the sound server is back: listening again");
}

}  // namespace hushnow
