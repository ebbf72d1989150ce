/*
 * The Input settings section holds the device group (input picker, channel picker, output block),
 * the weighting picker, the signal meter and the calibration panel. A choice in a picker is
 * written straight to Settings. Changes come back through Settings, DeviceWatch and AudioMonitor
 * signals into the refill and refresh methods, which rebuild the pickers with their signals
 * blocked. The meter and calibration panel are redrawn by LiveRefresh objects timed to the
 * monitor's published ticks, and setLive switches both on or off together.
 */
#include "app/ui/settings/InputSection.h"

#include "app/audio/AudioMonitor.h"
#include "app/audio/DeviceWatch.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ValueFormats.h"
#include "app/ui/settings/CalibrationPanel.h"
#include "app/ui/settings/FormGroup.h"
#include "app/ui/settings/OutputBlock.h"
#include "app/ui/settings/SignalMeter.h"
#include "app/ui/style/TouchTarget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace hushnow {

namespace {

// Word-wrapped, so long notes fold under the row instead of widening the form.
TextLabel* caption(const QString& text, TextStyle style, ThemeColor role) {
    auto* label = new TextLabel(text, style, role);
    label->setWordWrap(true);
    return label;
}

// A picker row: the label on the left, the picker on the right, and a caption
// under both.
QWidget* pickerRow(const QString& label, QComboBox* picker, TextLabel* note) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new TextLabel(label, TextStyle::body));
    row->addStretch(1);
    // The row's visible label doubles as the picker's accessible name.
    picker->setAccessibleName(label);
    // The picker widens to fit its longest title, such as a long device name or a placeholder.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(picker);
    column->addLayout(row);
    column->addWidget(note);
    return block;
}

}  // namespace

InputSection::InputSection(Settings& settings, AudioMonitor& monitor, AudioOutput& output, DeviceWatch& devices,
                           CalibrationWatchdog* watchdog, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      devices_(devices),
      choices_(devices),
      inputPicker_(new QComboBox),
      serverError_(caption({}, TextStyle::caption, ThemeColor::red)),
      channelPicker_(new QComboBox),
      channelNote_(caption({}, TextStyle::caption, ThemeColor::secondary)),
      output_(new OutputBlock(settings, monitor, output, devices, choices_)),
      weighting_(new SegmentedPicker(segmentTitles<LevelWeighting>())),
      weightingBlurb_(caption({}, TextStyle::caption, ThemeColor::secondary)),
      signal_(new SignalMeter(settings, monitor)),
      calibration_(new CalibrationPanel(settings, monitor, watchdog)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* deviceGroup = new FormGroup;
    fitForTouch(inputPicker_);
    fitForTouch(channelPicker_);
    deviceGroup->addRow(pickerRow(QStringLiteral("Input"), inputPicker_, serverError_));
    // The returned row is kept so refillChannels can hide it, hairline and all.
    channelRow_ = deviceGroup->addRow(pickerRow(QStringLiteral("Channel"), channelPicker_, channelNote_));
    deviceGroup->addRow(output_);
    column->addWidget(deviceGroup);

    auto* weightingGroup = new FormGroup(QStringLiteral("Weighting"));
    auto* weightingBlock = new QWidget;
    auto* weightingColumn = new QVBoxLayout(weightingBlock);
    weightingColumn->setContentsMargins(0, 0, 0, 0);
    weightingColumn->setSpacing(6);
    weighting_->setAccessibleName(QStringLiteral("Weighting"));
    weightingColumn->addWidget(weighting_);
    weightingColumn->addWidget(weightingBlurb_);
    weightingColumn->addWidget(caption(
        QStringLiteral("Weighting applies to the level measurement only. The spectrum display and trained profiles "
                       "stay unweighted, so switching this does not invalidate anything you have trained."),
        TextStyle::caption2, ThemeColor::tertiary));
    weightingGroup->addRow(weightingBlock);
    column->addWidget(weightingGroup);

    auto* signalGroup = new FormGroup(QStringLiteral("Signal"));
    signalGroup->addRow(signal_);
    column->addWidget(signalGroup);

    column->addWidget(calibration_);

    connect(inputPicker_, &QComboBox::activated, this, [this](int index) {
        const QString uid = inputPicker_->itemData(index).toString();
        // The System default entry's empty value is stored as no device at all rather than as an
        // empty uid.
        settings_.setInputDeviceUID(uid.isEmpty() ? std::nullopt : std::optional<QString>(uid));
    });
    connect(channelPicker_, &QComboBox::activated, this,
            [this](int index) { settings_.setInputChannel(channelPicker_->itemData(index).toInt()); });
    connect(weighting_, &SegmentedPicker::activated, this, [this](int index) {
        // An index that maps to no weighting leaves the setting as it is.
        if (const auto weighting = segmentValue<LevelWeighting>(index)) settings_.setWeighting(*weighting);
    });

    // A changed device list and a changed stored uid both rebuild the input list, which also
    // refills the channels.
    connect(&devices_, &DeviceWatch::devicesChanged, this, &InputSection::refillInputs);
    SchoolLock::apply(inputPicker_, settings_, SettingsTable::inputDeviceUID.key);
    SchoolLock::apply(channelPicker_, settings_, SettingsTable::inputChannel.key);
    SchoolLock::apply(weighting_, settings_, SettingsTable::weighting.key);
    connect(&devices_, &DeviceWatch::serverErrorChanged, this, &InputSection::refreshServerError);
    connect(&settings_, &Settings::inputDeviceUIDChanged, this, &InputSection::refillInputs);
    connect(&settings_, &Settings::inputChannelChanged, this, &InputSection::refillChannels);
    connect(&settings_, &Settings::weightingChanged, this, &InputSection::refreshWeighting);
    // The running engine's format is part of the channel count.
    connect(&monitor_, &AudioMonitor::statusChanged, this, &InputSection::refillChannels);

    // Both refreshers are owned by their widgets as parents.
    meterRefresh_ = new LiveRefresh(signal_, meterPeriod, [this] { signal_->refresh(); });
    calibrationRefresh_ = new LiveRefresh(calibration_, calibrationPeriod, [this] { calibration_->refresh(); });
    // Both show what the monitor publishes: they refresh right after its ticks.
    for (LiveRefresh* refresh : {meterRefresh_, calibrationRefresh_})
        refresh->followTicks(&monitor_, &AudioMonitor::published, 1000.0 / AudioMonitor::publishingIntervalMs);

    // refillInputs also refreshes the server note and the channels, so every control is filled
    // before the first paint.
    refillInputs();
    refreshWeighting();
    refreshServerError();
}

void InputSection::setLive(bool live) {
    meterRefresh_->setLive(live);
    calibrationRefresh_->setLive(live);
}

int InputSection::channelCount() const {
    // The engine's channel count counts only while it runs. The stored device's listed count is
    // taken as well, and the larger of the two wins. For example, running 2 and listed 8 gives 8.
    // No stored device and a stopped engine give 0.
    const int running = monitor_.status().isRunning() ? monitor_.inputChannels() : 0;
    int listed = 0;
    if (const std::optional<QString> uid = settings_.inputDeviceUID())
        if (const std::optional<AudioInputDevice> device = devices_.input(uid->toStdString()))
            listed = device->channelCount;
    return std::max(running, listed);
}

void InputSection::refillInputs() {
    {
        // Keeps the combo's own signals silent while it is cleared and refilled; the blocker ends
        // with this block, before the calls below.
        const QSignalBlocker quiet(inputPicker_);
        inputPicker_->clear();
        const std::optional<QString> stored = settings_.inputDeviceUID();
        for (const DeviceChoice& choice : choices_.inputs(stored)) inputPicker_->addItem(choice.title, choice.value);
        // Nothing stored looks for "", the System default entry at index 0. A stored uid not
        // listed has its placeholder, so it is found. Any miss (-1) falls back to index 0.
        inputPicker_->setCurrentIndex(std::max(0, inputPicker_->findData(stored.value_or(QString()))));
    }
    refreshServerError();
    refillChannels();
}

void InputSection::refillChannels() {
    const int n = channelCount();
    // The channel row is shown only when there are two or more channels to choose from.
    channelRow_->setVisible(n >= 2);
    if (n < 2) return;
    const QSignalBlocker quiet(channelPicker_);
    channelPicker_->clear();
    // Data -1 stands for the sum. For 4 channels the entries hold -1, 0, 1, 2, 3, titled "Channel
    // 1" to "Channel 4".
    channelPicker_->addItem(QStringLiteral("All channels summed"), -1);
    for (int i = 0; i < n; ++i) channelPicker_->addItem("Channel " + QString::number(i + 1), i);
    // A stored channel the device does not have means all of them, as the
    // monitor hears it; it is shown so and left as it is.
    channelPicker_->setCurrentIndex(std::max(0, channelPicker_->findData(settings_.inputChannel())));
    channelNote_->setText("This interface reports " + QString::number(n) +
                          " inputs. Summing them all buries one room mic under the silent channels, so pick the "
                          "channel the microphone is plugged into.");
}

void InputSection::refreshWeighting() {
    weighting_->setCurrentIndex(segmentIndex(settings_.weighting()));
    weightingBlurb_->setText(ValueFormats::text(blurb(settings_.weighting())));
}

void InputSection::refreshServerError() {
    // One of three notes: a server error in red, a secondary waiting note until the first listing
    // arrives, or nothing once devices are listed.
    if (const std::optional<QString>& error = devices_.serverError()) {
        serverError_->setColorRole(ThemeColor::red);
        serverError_->setText("No sound server answers: " + *error + ". The lists fill as soon as one does.");
        serverError_->show();
    } else if (!devices_.hasListed()) {
        serverError_->setColorRole(ThemeColor::secondary);
        serverError_->setText(QStringLiteral("Asking the sound server for its devices…"));
        serverError_->show();
    } else {
        serverError_->hide();
    }
}

}  // namespace hushnow
