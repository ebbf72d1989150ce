/*
 * Builds the detection circuit dialog: a live spectrum graph with band meters, the circuit mode
 * picker and its description, and, for custom mode, a slope picker plus draggable corner posts
 * laid over the graph. The graph's filter curve is computed from the stored settings each time it
 * draws. The spectrum frame and profile weights are pulled by refresh on a timer and whenever
 * profiles change. Settings signals drive showSettings, which syncs the pickers, visibility and
 * size, and showing or hiding the sheet takes or returns its claim on the display spectrum.
 */
#include "app/ui/sheets/SpectrumSheet.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/Divider.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/graphs/BandMetersRow.h"
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/sheets/CornerPosts.h"
#include "app/ui/sheets/SidechainCorners.h"
#include "app/ui/sheets/SheetHeader.h"
#include "dsp/DetectionFilter.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QVBoxLayout>

namespace hushnow {

namespace {

// These fixed voice band corners replace the stored corners for the response curve in voice mode.
constexpr double voiceLowHz = 300;
constexpr double voiceHighHz = 3500;

TextLabel* wrapping(const QString& text, TextStyle style, ThemeColor role) {
    auto* label = new TextLabel(text, style, role);
    label->setWordWrap(true);
    return label;
}

QStringList slopeTitles() {
    QStringList titles;
    // Titles follow the order of slopes, so a picker index is also an index into slopes.
    for (int slope : SpectrumSheet::slopes) titles << QString::number(slope) + QStringLiteral(" dB/oct");
    return titles;
}

}  // namespace

SpectrumSheet::SpectrumSheet(Settings& settings, AudioMonitor& monitor, double minHz, double maxHz, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      monitor_(monitor),
      claim_(monitor),
      graph_(new SpectrumGraph(settings)),
      posts_(new CornerPosts(settings, minHz, maxHz)),
      meters_(new BandMetersRow),
      modes_(new SegmentedPicker(segmentTitles<DetectionFilterMode>())),
      description_(wrapping({}, TextStyle::caption, ThemeColor::secondary)),
      custom_(new QWidget),
      slopes_(new SegmentedPicker(slopeTitles())) {
    setWindowTitle(QStringLiteral("Spectrum and detection circuit"));
    setFixedWidth(sheetWidth);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(14);

    stack->addLayout(sheetHeader(this, QStringLiteral("Spectrum and detection circuit")));

    // The posts lie over the graph, the same size.
    graph_->setFixedHeight(graphHeight);
    // As a child of the graph, the posts draw over it and get presses first. eventFilter keeps
    // their size equal to the graph's.
    posts_->setParent(graph_);
    graph_->installEventFilter(this);
    const Settings* s = &settings_;
    const AudioMonitor* m = &monitor_;
    // From the settings, not the running filter: the sheet previews what it sets.
    graph_->setFilterResponse([s, m](double hz) {
        const bool voice = s->detectionFilterMode() == DetectionFilterMode::voice;
        // In voice mode the stored corners are ignored. Otherwise a 24 dB/oct slope gives two
        // sections per side, and the rate falls back to 48000 Hz when no input runs.
        return DetectionFilter::responseDb(hz, voice ? voiceLowHz : s->sidechainHighpassHz(),
                                           voice ? voiceHighHz : s->sidechainLowpassHz(),
                                           SidechainCorners::sectionsPerSide(s->sidechainSlope()), sampleRate(*m));
    });

    auto* graphBlock = new QVBoxLayout;
    graphBlock->setSpacing(8);
    graphBlock->addWidget(graph_);
    graphBlock->addWidget(meters_);
    stack->addLayout(graphBlock);
    stack->addWidget(new Divider);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(10);
    modes_->setAccessibleName(QStringLiteral("Detection circuit"));
    controls->addWidget(modes_);
    controls->addWidget(description_);

    slopes_->setAccessibleName(QStringLiteral("Slope"));
    auto* customColumn = new QVBoxLayout(custom_);
    customColumn->setContentsMargins(0, 0, 0, 0);
    customColumn->setSpacing(10);
    auto* slopeRow = new QHBoxLayout;
    slopeRow->setSpacing(16);
    auto* slopeLabel = new TextLabel(QStringLiteral("Slope"), TextStyle::caption);
    slopeLabel->setFixedWidth(60);
    slopeRow->addWidget(slopeLabel);
    slopeRow->addWidget(slopes_, 1);
    customColumn->addLayout(slopeRow);
    customColumn->addWidget(wrapping(
        QStringLiteral("How steeply the filter falls away past each corner. A Butterworth cascade, one biquad section "
                       "per 12 dB, each with the Q that keeps the passband flat. Steeper means the detector ignores "
                       "what is outside the band more completely, at the cost of ringing on transients."),
        TextStyle::caption2, ThemeColor::tertiary));
    customColumn->addWidget(new TextLabel(QStringLiteral("Drag the two posts on the graph to move the corners."),
                                          TextStyle::caption2, ThemeColor::tertiary));
    controls->addWidget(custom_);
    stack->addLayout(controls);

    connect(modes_, &SegmentedPicker::activated, this, [this](int index) {
        if (const auto mode = segmentValue<DetectionFilterMode>(index)) settings_.setDetectionFilterMode(*mode);
    });
    connect(slopes_, &SegmentedPicker::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(std::size(slopes))) settings_.setSidechainSlope(slopes[index]);
    });
    connect(&settings_, &Settings::detectionFilterModeChanged, this, &SpectrumSheet::showSettings);
    SchoolLock::apply(modes_, settings_, SettingsTable::detectionFilterMode.key);
    SchoolLock::apply(slopes_, settings_, SettingsTable::sidechainSlope.key);
    connect(&settings_, &Settings::sidechainSlopeChanged, this, &SpectrumSheet::showSettings);
    // Corner moves only repaint the graph's curve here; the posts repaint themselves from the same
    // signals.
    for (auto corner : {&Settings::sidechainHighpassHzChanged, &Settings::sidechainLowpassHzChanged})
        connect(&settings_, corner, graph_, qOverload<>(&QWidget::update));
    // New or changed profiles alter the combined weights the graph shows, so they are fetched at
    // once rather than on the next tick.
    connect(&monitor_.profiles(), &ProfileStore::profilesChanged, this, &SpectrumSheet::refresh);
    showSettings();

    live_ = new LiveRefresh(this, refreshPeriod, [this] { refresh(); });
    // Fills the graph and meters at once instead of waiting one refresh period of 50 ms.
    refresh();
}

QString SpectrumSheet::description(DetectionFilterMode mode) {
    switch (mode) {
        case DetectionFilterMode::off:
            return QStringLiteral("The detector hears everything, including music, air handling, and door slams.");
        case DetectionFilterMode::voice:
            return QStringLiteral(
                "Band-passed to roughly 300 Hz to 3.5 kHz, where speech lives. Music playing in the room stops "
                "driving the trigger; a class talking over it still does.");
        case DetectionFilterMode::custom:
            return QStringLiteral(
                "Set the corners yourself. Raise the low cut to ignore more bass, lower the high cut to ignore "
                "cymbals and hiss.");
        case DetectionFilterMode::trained:
            return QStringLiteral(
                "Uses the spectral shape of sounds you recorded in Train. Each enabled profile is scored separately "
                "and the loudest one wins, so talking or laughing can each trigger on their own.");
    }
    // Reached only for a value outside the enum's four cases, giving an empty description.
    return {};
}

double SpectrumSheet::sampleRate(const AudioMonitor& monitor) {
    const double rate = monitor.currentSampleRate();
    // A rate of zero or below is replaced by 48000, so the analysis always gets a positive rate.
    return rate > 0 ? rate : 48000;
}

void SpectrumSheet::refresh() {
    std::optional<SpectrumFrame> frame = monitor_.spectrum().analyze(sampleRate(monitor_));
    meters_->setFrame(frame);
    // The meters take the frame before it is moved into the graph; swapping these lines would hand
    // the meters a moved-from frame.
    graph_->setFrame(std::move(frame));
    graph_->setCombinedWeights(monitor_.profiles().combinedWeights());
}

void SpectrumSheet::showSettings() {
    const DetectionFilterMode mode = settings_.detectionFilterMode();
    modes_->setCurrentIndex(segmentIndex(mode));
    description_->setText(description(mode));
    const bool custom = mode == DetectionFilterMode::custom;
    custom_->setVisible(custom);
    // Posts are hidden outside custom mode, so presses on the graph then reach the graph itself.
    posts_->setVisible(custom);
    // A stored slope not in slopes, such as 30, leaves the index at -1.
    int slopeIndex = -1;
    for (std::size_t i = 0; i < std::size(slopes); ++i)
        if (slopes[i] == settings_.sidechainSlope()) slopeIndex = static_cast<int>(i);
    slopes_->setCurrentIndex(slopeIndex);
    // The filter curve reads the mode and slope when drawn, so it is repainted here.
    graph_->update();
    adjustSize();
}

bool SpectrumSheet::eventFilter(QObject* watched, QEvent* event) {
    // Matching the graph's rect on every resize keeps the posts' axis the same width as the graph.
    if (watched == graph_ && event->type() == QEvent::Resize) posts_->setGeometry(graph_->rect());
    // The event is never consumed here, so the graph still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

void SpectrumSheet::showEvent(QShowEvent* event) {
    // The claim is held only while the sheet is visible. SpectrumClaim makes repeated shows or
    // hides count once, and its destructor returns a claim that is still held.
    claim_.claim();
    QDialog::showEvent(event);
}

void SpectrumSheet::hideEvent(QHideEvent* event) {
    claim_.release();
    QDialog::hideEvent(event);
}

}  // namespace hushnow
