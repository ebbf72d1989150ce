/*
 * Builds a header of title, display picker and range readout above a stack of two graphs, the
 * level scope and the waveform, both fed from the monitor's level history. Settings changes go
 * through showSettings. It sets the title and picker, decides whether the waveform draws its
 * output shape, and switches pages only when the shown one is wrong, refreshing the new one at
 * once. refresh feeds only the visible graph, and refreshRange recomputes the readout separately.
 */
#include "app/ui/home/LevelOverTimeBlock.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/InfoHover.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/graphs/LevelScopeGraph.h"
#include "app/ui/graphs/WaveformGraph.h"
#include "dsp/DynamicRange.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hushnow {

namespace {

// Makeup above 0.05 dB or a ratio above 1.05 counts as the compressor changing something. Smaller
// values count as no change.
constexpr double visibleMakeupDb = 0.05;
constexpr double visibleRatio = 1.05;
// Turns the history's capacity into seconds, e.g. a capacity of 300 spans 10 s.
constexpr int samplesPerSecond = 30;

}  // namespace

LevelOverTimeBlock::LevelOverTimeBlock(Settings& settings, AudioMonitor& monitor, InfoHint* hint, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      title_(new TextLabel({}, TextStyle::title3)),
      picker_(new SegmentedPicker({QStringLiteral("Level"), QStringLiteral("Waveform")})),
      range_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)),
      graphs_(new QStackedWidget),
      level_(new LevelScopeGraph(settings)),
      waveform_(new WaveformGraph) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_->setStyle(TextStyle::title3, QFont::DemiBold);
    header->addWidget(title_, 0, Qt::AlignBaseline);
    picker_->setFixedWidth(170);
    picker_->setAccessibleName(QStringLiteral("Display"));
    header->addWidget(info(picker_, hint, QStringLiteral("Display"),
                           QStringLiteral("Level draws the detector's envelope against the threshold. Waveform draws "
                                          "amplitude mirrored about a centre line, the way a DAW renders a file, with "
                                          "the output shape inside the input shape so you can watch the dynamic "
                                          "range being squeezed.")));
    header->addStretch(1);
    header->addWidget(range_, 0, Qt::AlignBaseline);
    column->addLayout(header);

    graphs_->addWidget(level_);
    // Between the graph and the view's filled background nothing paints.
    level_->setPaintsUnderlay(true);
    graphs_->addWidget(waveform_);
    column->addWidget(graphs_);

    // Index 1 is "Waveform", in the picker's title order.
    connect(picker_, &SegmentedPicker::activated, this, [this](int index) { settings_.setShowWaveform(index == 1); });
    for (auto changed : {&Settings::showWaveformChanged, &Settings::processAudioChanged, &Settings::autoMakeupChanged})
        connect(&settings_, changed, this, &LevelOverTimeBlock::showSettings);
    // Threshold and knee also re-run showSettings, which reads the automatic makeup while auto
    // makeup is on.
    for (auto changed : {&Settings::makeupGainDbChanged, &Settings::ratioChanged, &Settings::thresholdDbChanged,
                         &Settings::kneeDbChanged})
        connect(&settings_, changed, this, &LevelOverTimeBlock::showSettings);
    // The range readout is set once here and afterwards only through refreshRange.
    showSettings();
    refreshRange();
}

QString LevelOverTimeBlock::rangeText(const std::vector<LevelHistorySample>& history, int capacity) {
    std::vector<float> raw;
    std::vector<float> out;
    raw.reserve(history.size());
    out.reserve(history.size());
    for (const LevelHistorySample& s : history) {
        raw.push_back(s.rawDb);
        out.push_back(s.outputDb);
    }
    const double in = DynamicRange::spreadDb(raw);
    // The dB readout needs more than 10 samples and an input spread above 0.5 dB. For example, 5
    // samples or a flat room fall back to the span text.
    if (history.size() > 10 && in > 0.5) {
        const double o = DynamicRange::spreadDb(out);
        return QString::asprintf("dynamic range  in %.0f dB  \u00B7  out %.0f dB  \u00B7  %.0f dB squeezed", in, o,
                                 std::max(0.0, in - o));
    }
    // With a capacity of 300 this gives "10 s · newest at right". Integer division drops any
    // partial second.
    return QString::number(capacity / samplesPerSecond) + QStringLiteral(" s  \u00B7  newest at right");
}

bool LevelOverTimeBlock::showsOutput(bool processAudio, double makeupDb, double ratio) {
    return processAudio || makeupDb > visibleMakeupDb || ratio > visibleRatio;
}

void LevelOverTimeBlock::setGraphHeight(int height) { graphs_->setFixedHeight(height); }

void LevelOverTimeBlock::refresh() {
    const LevelHistory& history = monitor_.history();
    // Only the visible graph gets the snapshot. The hidden one goes stale until showSettings
    // switches to it and refreshes.
    if (showsWaveform())
        waveform_->setHistory(history.snapshot(), history.capacity());
    else
        level_->setHistory(history.snapshot(), history.capacity());
}

void LevelOverTimeBlock::refreshRange() {
    const LevelHistory& history = monitor_.history();
    range_->setText(rangeText(history.snapshot(), history.capacity()));
}

QString LevelOverTimeBlock::title() const { return title_->text(); }
QString LevelOverTimeBlock::rangeReadout() const { return range_->text(); }
bool LevelOverTimeBlock::showsWaveform() const { return graphs_->currentWidget() == waveform_; }

void LevelOverTimeBlock::showSettings() {
    const bool wave = settings_.showWaveform();
    title_->setText(wave ? QStringLiteral("Waveform") : QStringLiteral("Level over time"));
    picker_->setCurrentIndex(wave ? 1 : 0);
    // The makeup that showsOutput weighs is the automatic one while auto makeup is on, else the
    // set gain.
    const double makeup = settings_.autoMakeup() ? settings_.automaticMakeupDb() : settings_.makeupGainDb();
    waveform_->setShowsOutput(showsOutput(settings_.processAudio(), makeup, settings_.ratio()));
    // Switches and refreshes only when the visible page differs from the setting, so unrelated
    // setting changes don't copy the history.
    if ((graphs_->currentWidget() == waveform_) != wave) {
        graphs_->setCurrentWidget(wave ? static_cast<QWidget*>(waveform_) : level_);
        refresh();
    }
}

}  // namespace hushnow
