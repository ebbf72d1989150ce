/*
 * Builds the Output row of the settings: a picker of pass-through destinations, and below it
 * status lines for latency, dropouts, engine problems and feedback. The picker is filled from
 * DeviceChoices and the stored output, and choosing an item writes Settings. Signals from
 * Settings, DeviceWatch and AudioOutput call refillPicker or refreshStatus, so the block follows
 * changes made anywhere. refillPicker always ends in refreshStatus, which shows either the running
 * lines or the off note, according to processAudio. statusRefresh_ has a one-second period and is
 * live only while pass-through is on.
 */
#include "app/ui/settings/OutputBlock.h"

#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/audio/DeviceWatch.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/settings/DeviceChoices.h"
#include "app/ui/style/TouchTarget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace hushnow {

namespace {

using namespace std::chrono_literals;

// Every status line is a word-wrapped caption that starts empty; only the colour role differs,
// orange for warnings and red for the engine problem.
TextLabel* caption(ThemeColor role) {
    auto* label = new TextLabel({}, TextStyle::caption, role);
    label->setWordWrap(true);
    return label;
}

}  // namespace

OutputBlock::OutputBlock(Settings& settings, AudioMonitor& monitor, AudioOutput& output, DeviceWatch& devices,
                         DeviceChoices& choices, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      output_(output),
      devices_(devices),
      choices_(choices),
      picker_(new QComboBox),
      on_(new QWidget),
      latency_(caption(ThemeColor::secondary)),
      dropouts_(caption(ThemeColor::orange)),
      problem_(caption(ThemeColor::red)),
      feedback_(caption(ThemeColor::orange)),
      loop_(caption(ThemeColor::orange)),
      off_(caption(ThemeColor::secondary)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new TextLabel(QStringLiteral("Output"), TextStyle::body));
    row->addStretch(1);
    picker_->setAccessibleName(QStringLiteral("Output"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fitForTouch(picker_);
    row->addWidget(picker_);
    column->addLayout(row);

    // on_ holds the three running-status lines, so refreshStatus shows or hides them with one
    // call.
    auto* status = new QVBoxLayout(on_);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(2);
    status->addWidget(latency_);
    status->addWidget(dropouts_);
    status->addWidget(problem_);
    column->addWidget(on_);
    column->addWidget(feedback_);
    loop_->setText(QStringLiteral(
        "If the input is a microphone and the output is a speaker in the same room, that is a feedback loop."));
    column->addWidget(loop_);
    off_->setText(
        QStringLiteral("Nothing is sent anywhere. Choose an output to put the compressor in the signal path."));
    column->addWidget(off_);

    // This must exist before refillPicker runs below, because refillPicker ends in refreshStatus,
    // which calls statusRefresh_->setLive.
    statusRefresh_ = new LiveRefresh(this, 1s, [this] { refreshStatus(); });
    // activated comes only from the user, so the picker's own refills never write the settings
    // back.
    connect(picker_, &QComboBox::activated, this, &OutputBlock::choose);
    connect(&settings_, &Settings::processAudioChanged, this, &OutputBlock::refillPicker);
    // The picker writes both of these keys, so it is locked under each of them.
    SchoolLock::apply(picker_, settings_, SettingsTable::outputDeviceUID.key);
    SchoolLock::apply(picker_, settings_, SettingsTable::processAudio.key);
    connect(&settings_, &Settings::outputDeviceUIDChanged, this, &OutputBlock::refillPicker);
    // A new input cannot change the picker's list, only the feedback check, so a status refresh is
    // enough; the same holds for a change of default devices below.
    connect(&settings_, &Settings::inputDeviceUIDChanged, this, &OutputBlock::refreshStatus);
    connect(&devices_, &DeviceWatch::devicesChanged, this, &OutputBlock::refillPicker);
    connect(&output_, &AudioOutput::problemChanged, this, &OutputBlock::refreshStatus);
    connect(&devices_, &DeviceWatch::defaultDevicesChanged, this, &OutputBlock::refreshStatus);
    refillPicker();
}

// %.0f rounds to whole milliseconds, so 21.33 ms reads as 21 ms.
QString OutputBlock::latencyLine(double latencyMs, int bufferFrames) {
    return QString::asprintf("Audio passes through the compressor and out. %.0f ms of added latency, %d frame buffer.",
                             latencyMs, bufferFrames);
}

QString OutputBlock::dropoutLine(int underruns) {
    return QString::number(underruns) +
           " dropouts since starting. A large buffer on either device is the usual cause; try a lower latency for it "
           "in your sound server's settings.";
}

void OutputBlock::refillPicker() {
    // Clearing and refilling change the index; the blocker keeps the rebuild from reaching
    // anything connected to the picker.
    const QSignalBlocker quiet(picker_);
    picker_->clear();
    const std::optional<QString> stored = settings_.outputDeviceUID();
    for (const DeviceChoice& choice : choices_.outputs(stored)) picker_->addItem(choice.title, choice.value);
    // findData gives -1 when the stored value is not in the list, for example a device that has
    // gone; std::max then selects the first item.
    picker_->setCurrentIndex(
        std::max(0, picker_->findData(DeviceChoices::outputValue(settings_.processAudio(), stored))));
    refreshStatus();
}

void OutputBlock::choose(int index) {
    const QString value = picker_->itemData(index).toString();
    // An empty value is the Off item.
    if (value.isEmpty()) {
        // Off, but the last output is kept for when it comes back on.
        settings_.setProcessAudio(false);
        return;
    }
    // The device first, so a pass-through that was off starts once, on the
    // device chosen, rather than on the old one and then again.
    settings_.setOutputDeviceUID(
        value == QLatin1String(DeviceChoices::defaultOutputValue) ? std::nullopt : std::optional<QString>(value));
    settings_.setProcessAudio(true);
}

// Resolves each side to its stored UID, or to the system default when none is stored. It reports a
// loop when the input device is the monitor of the output, so it records exactly what the output
// plays. It returns false when either side cannot be resolved or DeviceWatch does not know the
// input.
bool OutputBlock::inputMonitorsOutput() const {
    const std::optional<std::string> input = settings_.inputDeviceUID()
                                                 ? std::optional(settings_.inputDeviceUID()->toStdString())
                                                 : devices_.defaultInputUid();
    const std::optional<std::string> output = settings_.outputDeviceUID()
                                                  ? std::optional(settings_.outputDeviceUID()->toStdString())
                                                  : devices_.defaultOutputUid();
    if (!input || !output) return false;
    const std::optional<AudioInputDevice> device = devices_.input(*input);
    return device && device->monitorOf == output;
}

void OutputBlock::refreshStatus() {
    const bool on = settings_.processAudio();
    statusRefresh_->setLive(on);
    on_->setVisible(on);
    // The general room-feedback caution shows whenever pass-through is on, beside the specific
    // warning below.
    loop_->setVisible(on);
    off_->setVisible(!on);
    const bool feedback = on && inputMonitorsOutput();
    feedback_->setVisible(feedback);
    feedback_->setText(QStringLiteral(
        "The input records what this output plays: everything passed through comes straight back in, a feedback "
        "loop. Choose another input or output."));
    if (!on) return;

    const double currentRate = monitor_.currentSampleRate();
    // Falls back to 48000 Hz when the monitor is stopped or reports no rate, so the division below
    // never divides by zero. Example: 1024 frames queued at 48000 Hz give 21.3 ms.
    const double rate = monitor_.status().isRunning() && currentRate > 0 ? currentRate : 48000;
    PassthroughRing& ring = output_.ring();
    latency_->setText(latencyLine(ring.availableFrames() / rate * 1000, monitor_.lastBufferFrames()));
    const int underruns = ring.underruns();
    dropouts_->setText(dropoutLine(underruns));
    // Hidden while there are no dropouts; the text is still updated.
    dropouts_->setVisible(underruns >= 1);
    // The engine restarts pass-through itself after a failure; meanwhile say why nothing is heard.
    const std::optional<QString>& problem = output_.problem();
    problem_->setText(problem.value_or(QString()));
    problem_->setVisible(problem.has_value());
}

}  // namespace hushnow
