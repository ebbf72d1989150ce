/*
 * Builds the live match section: a heading, the spectrum graph with the audition overlay on it,
 * the audition controls, a note shown when nothing is trained, and one MatchRow per profile.
 * Settings signals drive showAudition and the profile store's signal drives showProfiles, while
 * refresh, called from outside on each tick, takes a new frame from the monitor's spectrum at the
 * current sample rate and hands it to the graph, the overlay and the scores. frame_ is kept
 * between ticks so that showScores, also run after a profile change, scores against the last
 * frame, or shows noScore before the first refresh. Rows match profiles by index.
 */
#include "app/ui/train/LiveMatchBlock.h"

#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/CheckBoxRow.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/train/AuditionOverlay.h"
#include "app/ui/train/MatchRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hushnow {

const QString LiveMatchBlock::nothingTrainedText = QStringLiteral("Nothing trained yet, so there is nothing to score.");

LiveMatchBlock::LiveMatchBlock(Settings& settings, AudioMonitor& monitor, AudioOutput& output, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      output_(&output),
      graph_(new SpectrumGraph(settings)),
      overlay_(new AuditionOverlay(settings, output, graph_)),
      controls_(new QWidget),
      audition_(new CheckBoxRow(QStringLiteral("Hear the frequency under the pointer"), TextStyle::caption)),
      testTone_(new BorderedButton(QStringLiteral("Test tone"))),
      shapes_(new SegmentedPicker(segmentTitles<ToneShape>())),
      nothingTrained_(new TextLabel(nothingTrainedText, TextStyle::caption, ThemeColor::secondary)),
      rowArea_(new QWidget) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new TextLabel(QStringLiteral("Live match"), TextStyle::headline));
    heading->addWidget(new TextLabel(QStringLiteral("make the sound and watch which profile answers"),
                                     TextStyle::caption2, ThemeColor::secondary));
    heading->addStretch(1);
    column->addLayout(heading);

    // The graph shows the profiles' shape, not a side-chain filter: its response is flat.
    graph_->setFilterResponse([](double) { return 0.0; });
    graph_->setFixedHeight(spectrumHeight);
    column->addWidget(graph_);

    auto* controls = new QHBoxLayout(controls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    audition_->setSymbolName(QStringLiteral("headphones"));
    // The picker keeps a fixed width so showing and hiding it does not shift the other controls.
    shapes_->setFixedWidth(shapePickerWidth);
    shapes_->setAccessibleName(QStringLiteral("Tone shape"));
    controls->addWidget(audition_);
    controls->addWidget(testTone_);
    controls->addWidget(shapes_);
    controls->addStretch(1);
    column->addWidget(controls_);

    column->addWidget(nothingTrained_);
    auto* rows = new QVBoxLayout(rowArea_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    column->addWidget(rowArea_);

    connect(audition_, &CheckBoxRow::clicked, this, [this](bool on) {
        settings_.setAuditionEnabled(on);
        // Turned off under the pointer: the tone goes at once.
        if (!on && overlay_->hoverHz() && output_) output_->silence();
    });
    connect(testTone_, &BorderedButton::clicked, this, [this] {
        if (output_) output_->testTone();
    });
    connect(shapes_, &SegmentedPicker::activated, this, [this](int index) {
        // An index that maps to no shape leaves the setting untouched.
        if (const auto shape = segmentValue<ToneShape>(index)) settings_.setAuditionShape(*shape);
    });
    // showAudition answers both the enabled and the shape change, so the controls follow these
    // settings whoever changes them, including the handlers above.
    connect(&settings_, &Settings::auditionEnabledChanged, this, &LiveMatchBlock::showAudition);
    SchoolLock::apply(audition_, settings_, SettingsTable::auditionEnabled.key);
    SchoolLock::apply(shapes_, settings_, SettingsTable::auditionShape.key);
    connect(&settings_, &Settings::auditionShapeChanged, this, &LiveMatchBlock::showAudition);
    connect(&monitor_.profiles(), &ProfileStore::profilesChanged, this, &LiveMatchBlock::showProfiles);
    // Initial sync; no frame exists yet, so the scores start at noScore.
    showAudition();
    showProfiles();
}

QString LiveMatchBlock::shapeHelp(ToneShape shape) {
    switch (shape) {
        case ToneShape::sine:
            return QStringLiteral("One frequency and nothing else. The cleanest way to hear where a peak sits.");
        case ToneShape::triangle:
            return QStringLiteral(
                "Odd harmonics falling steeply. Easier to locate by ear than a sine, which can feel placeless.");
        case ToneShape::square:
            return QStringLiteral("Odd harmonics falling slowly. Bright and obvious, and deliberately harsh.");
        case ToneShape::noiseBand:
            return QStringLiteral(
                "A narrow band of noise rather than a pitch. Closer to what broadband material actually sounds like "
                "in that region.");
    }
    // Reached only for a value outside the four shapes, leaving the tooltip empty.
    return {};
}

void LiveMatchBlock::showAudition() {
    const bool on = settings_.auditionEnabled();
    audition_->setChecked(on);
    // The shape picker is shown only while audition is on.
    shapes_->setVisible(on);
    shapes_->setCurrentIndex(segmentIndex(settings_.auditionShape()));
    // The tooltip lies over the whole controls strip and follows the current shape.
    controls_->setToolTip(shapeHelp(settings_.auditionShape()));
}

void LiveMatchBlock::showProfiles() {
    const std::vector<TrainedProfile>& profiles = monitor_.profiles().profiles();
    graph_->setCombinedWeights(monitor_.profiles().combinedWeights());
    nothingTrained_->setVisible(profiles.empty());
    // Rows are reused rather than rebuilt: surplus rows are deleted from the end, which also takes
    // them out of the layout, and missing ones are appended to rowArea_'s layout.
    while (rows_.size() > profiles.size()) {
        delete rows_.back();
        rows_.pop_back();
    }
    while (rows_.size() < profiles.size()) {
        rows_.push_back(new MatchRow);
        rowArea_->layout()->addWidget(rows_.back());
    }
    rowArea_->setVisible(!profiles.empty());
    showScores();
}

void LiveMatchBlock::showScores() {
    const std::vector<TrainedProfile>& profiles = monitor_.profiles().profiles();
    // Bounded by both sizes so a mismatch between rows and profiles cannot index past either.
    for (std::size_t i = 0; i < rows_.size() && i < profiles.size(); ++i) {
        const TrainedProfile& p = profiles[i];
        // Without a frame, noScore (-120) is passed, which MatchRow shows as "--" with an empty
        // bar.
        const double score = frame_ ? p.score(frame_->bandPowers) : MatchRow::noScore;
        rows_[i]->setMatch(QString::fromStdString(p.name), p.isEnabled, score);
    }
}

void LiveMatchBlock::refresh() {
    frame_ = monitor_.spectrum().analyze(monitor_.currentSampleRate());
    graph_->setFrame(frame_);
    // The overlay needs the frame to pick the audition tone's level.
    overlay_->setFrame(frame_);
    showScores();
}

}  // namespace hushnow
