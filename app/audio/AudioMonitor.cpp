// Construction and the subscriptions that keep the detector in line with the
// settings and the trained profiles.
#include "app/audio/AudioMonitor.h"

#include "app/audio/AudioOutput.h"
#include "app/audio/DetectorSettingsReader.h"
#include "app/platform/AudioPlatform.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"

#include <QThread>

#include <cassert>
#include <limits>

namespace hushnow {
namespace {

std::unique_ptr<ProfileStore> makeProfileStore(const std::optional<QString>& folder) {
    return folder ? std::make_unique<ProfileStore>(*folder) : std::make_unique<ProfileStore>();
}

}  // namespace

AudioMonitor::AudioMonitor(QObject* parent)
    : AudioMonitor(Settings::shared(), AudioPlatform::makeCaptureEngine(), AudioPlatform::microphonePermission(),
                   AudioPlatform::deviceService(), Clock::system(), std::nullopt, parent) {}

AudioMonitor::AudioMonitor(Settings& settings, std::unique_ptr<CaptureEngine> engine, MicrophonePermission& permission,
                           AudioDeviceService& devices, Clock& clock, const std::optional<QString>& profilesFolder,
                           QObject* parent)
    : QObject(parent),
      settings_(settings),
      permission_(permission),
      devices_(devices),
      clock_(clock),
      profiles_(makeProfileStore(profilesFolder)),
      trainer_(new ProfileTrainer(*this)),
      peakHoldStamp_(-std::numeric_limits<double>::infinity()),
      engine_(std::move(engine)) {
    assert(engine_);
    qRegisterMetaType<MonitorStatus>();
    callbackWindowStart_ = clock_.now();

    uiTimer_.setTimerType(Qt::PreciseTimer);
    uiTimer_.setInterval(publishingIntervalMs);
    connect(&uiTimer_, &QTimer::timeout, this, &AudioMonitor::pump);
    connect(trainer_, &ProfileTrainer::isTrainingChanged, this, &AudioMonitor::changed);

    engine_->setFailureHandler(this, [this](const std::string& reason) { onCaptureFailure(reason); });
    installSubscriptions();
}

AudioMonitor::~AudioMonitor() {
    uiTimer_.stop();
    if (output_) output_->setPassingThrough(false);
    engine_->removeTap();
    engine_->stop();
}

// Each setting subscription sees only later changes, and runs on the main
// thread right after the new value is stored.
void AudioMonitor::installSubscriptions() {
    Settings* s = &settings_;

    // Every detector setting, and the enabled profiles, reach the capture
    // thread through one door: a new setup, built once the change is over.
    DetectorSettingsReader::subscribe(settings_, this, [this] { detectorSettingsChanged(); });
    connect(profiles_.get(), &ProfileStore::profilesChanged, this, [this] { detectorSettingsChanged(); });
    connect(profiles_.get(), &ProfileStore::profilesChanged, this, &AudioMonitor::changed);
    flushDetectorSetup();

    connect(s, &Settings::processAudioChanged, this, [this](bool on) {
        if (!status_.isRunning()) return;
        if (on) {
            // A restart brings pass-through up with the output device selected.
            stop();
            start();
        } else if (output_) {
            output_->setPassingThrough(false);
            output_->ring().reset();
        }
    });
    connect(s, &Settings::outputDeviceUIDChanged, this, [this](const std::optional<QString>& uid) {
        if (settings_.processAudio() && output_) output_->selectOutputDevice(uid);
    });
    connect(s, &Settings::inputDeviceUIDChanged, this, [this] {
        if (!status_.isRunning()) return;
        stop();
        start();
    });
}

void AudioMonitor::detectorSettingsChanged() {
    // A preset changes several settings in one go: they reach the capture
    // thread together once the change is over (or at the next start or tick).
    if (setupPending_) return;
    setupPending_ = true;
    QMetaObject::invokeMethod(this, &AudioMonitor::flushDetectorSetup, Qt::QueuedConnection);
}

void AudioMonitor::flushDetectorSetup() { publishDetectorSetup(currentSampleRate()); }

void AudioMonitor::publishDetectorSetup(double sampleRate) {
    setupPending_ = false;
    DetectorSettings::WeightList weights;
    for (const TrainedProfile& profile : profiles_->profiles())
        if (profile.isEnabled) weights.push_back(profile.weights);
    path_.publish(DetectorSetup::make(DetectorSettingsReader::read(settings_, std::move(weights)), sampleRate));
}

void AudioMonitor::waitForCaptureThreadToLeaveBuffer() const {
    const std::uint64_t epoch = processEpoch_.load(std::memory_order_seq_cst);
    if (epoch % 2 == 1)
        while (processEpoch_.load(std::memory_order_acquire) == epoch) QThread::yieldCurrentThread();
}

void AudioMonitor::setOutput(AudioOutput* output) {
    AudioOutput* previous = passthroughOutput_.load(std::memory_order_relaxed);
    if (output_) disconnect(output_, &QObject::destroyed, this, nullptr);
    output_ = output;
    passthroughOutput_.store(output, std::memory_order_seq_cst);
    if (output) {
        // Only a safety net: by the time destroyed() is sent the engine's
        // ring is already gone, so an owner clears it here first.
        connect(output, &QObject::destroyed, this,
                [this] { passthroughOutput_.store(nullptr, std::memory_order_seq_cst); });
    }
    // The capture thread may still be writing to the old engine's ring in
    // the buffer it is in; wait (at most one buffer) until it has left.
    if (previous && previous != output) waitForCaptureThreadToLeaveBuffer();
}

void AudioMonitor::addSpectrumClient() {
    ++spectrumClients_;
    spectrum_.setEnabled(true);
}

void AudioMonitor::removeSpectrumClient() {
    if (spectrumClients_ <= 0) return;
    --spectrumClients_;
    if (spectrumClients_ == 0) spectrum_.setEnabled(false);
}

}  // namespace hushnow
