/*
 * Shows the detector's filtering stage: a live spectrum graph and band meters, redrawn when the
 * owner calls refresh, then the detection-mode picker with profile check boxes in trained mode or
 * corner sliders in custom mode. Edits are written straight into Settings. showSettings is
 * connected to the mode and both corner signals, so the picker, sliders, hint and description
 * follow Settings whoever changes it. showProfiles rebuilds the check boxes whenever the profile
 * store reports a change, and also updates the hint, which depends on whether combined weights
 * exist.
 */
#include "app/ui/home/SpectrumColumn.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/CheckBoxRow.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/FlowRow.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/graphs/BandMetersRow.h"
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/home/ScopeColumnPieces.h"
#include "app/ui/sheets/SidechainCorners.h"
#include "app/ui/sheets/SpectrumSheet.h"

#include <QVBoxLayout>

namespace hushnow {

using namespace ScopeColumnPieces;

// hint_ here is this column's own label under the caption, filled from hintText; the InfoHint
// parameter is not named.
SpectrumColumn::SpectrumColumn(Settings& settings, AudioMonitor& monitor, InfoHint*, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      hint_(new TextLabel({}, TextStyle::caption2, ThemeColor::secondary)),
      graph_(new SpectrumGraph(settings)),
      meters_(new BandMetersRow),
      picker_(new SegmentedPicker(segmentTitles<DetectionFilterMode>())),
      profiles_(new QWidget),
      profileFlow_(new FlowRow(10, profiles_)),
      lowCut_(frequencySlider(QStringLiteral("Low cut"), SidechainCorners::lowCutRange.lower,
                              SidechainCorners::lowCutRange.upper)),
      highCut_(frequencySlider(QStringLiteral("High cut"), SidechainCorners::highCutRange.lower,
                               SidechainCorners::highCutRange.upper)),
      description_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)) {
    setMinimumWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // caption is given enlarge_, and the next line connects it, so the link must exist once
    // caption returns.
    column->addWidget(caption(QStringLiteral("Spectrum"), enlarge_));
    connect(enlarge_, &LinkButton::clicked, this, &SpectrumColumn::enlargeRequested);
    column->addWidget(hint_);

    auto* live = new QVBoxLayout;
    live->setSpacing(6);
    const AudioMonitor* m = &monitor_;
    // Each call reads the monitor's current detection filter, so a change of mode or corners shows
    // without replacing this callback.
    graph_->setFilterResponse([m](double hz) { return m->detectionFilter().responseDb(hz); });
    live->addWidget(graph_);
    // Between the graph and the view's filled background nothing paints.
    graph_->setPaintsUnderlay(true);
    meters_->setCompact(true);
    live->addWidget(meters_);
    column->addLayout(live);
    column->addWidget(paddedDivider());

    column->addWidget(sectionLabel(QStringLiteral("Detection circuit"),
                                   QStringLiteral("Which frequencies the detector is allowed to hear.")));
    picker_->setAccessibleName(QStringLiteral("Detection circuit"));
    column->addWidget(picker_);
    column->addWidget(profiles_);
    column->addWidget(lowCut_);
    column->addWidget(highCut_);
    description_->setWordWrap(true);
    column->addWidget(description_);
    column->addStretch(1);

    connect(picker_, &SegmentedPicker::activated, this, [this](int index) {
        // segmentValue returns an empty optional for an index outside the enum, and such an index
        // is ignored.
        if (const auto mode = segmentValue<DetectionFilterMode>(index)) settings_.setDetectionFilterMode(*mode);
    });
    // The two corners keep the sheet's rules (the detector's ranges and the spacing), so the band never closes
    // up or turns inside out, and a typed corner ("1.2k") is held as a dragged one is.
    connect(lowCut_, &LabelledSlider::valueEdited, this, [this](double hz) {
        // The new low corner is held against the current high corner. showSettings then puts the
        // stored, possibly adjusted value back into the slider instead of the one typed.
        settings_.setSidechainHighpassHz(SidechainCorners::lowCut(hz, settings_.sidechainLowpassHz()));
        showSettings();
    });
    connect(highCut_, &LabelledSlider::valueEdited, this, [this](double hz) {
        settings_.setSidechainLowpassHz(SidechainCorners::highCut(hz, settings_.sidechainHighpassHz()));
        showSettings();
    });
    connect(&settings_, &Settings::detectionFilterModeChanged, this, &SpectrumColumn::showSettings);
    SchoolLock::apply(picker_, settings_, SettingsTable::detectionFilterMode.key);
    SchoolLock::apply(lowCut_, settings_, SettingsTable::sidechainHighpassHz.key);
    SchoolLock::apply(highCut_, settings_, SettingsTable::sidechainLowpassHz.key);
    connect(&settings_, &Settings::sidechainHighpassHzChanged, this, &SpectrumColumn::showSettings);
    connect(&settings_, &Settings::sidechainLowpassHzChanged, this, &SpectrumColumn::showSettings);
    connect(&monitor_.profiles(), &ProfileStore::profilesChanged, this, &SpectrumColumn::showProfiles);
    showProfiles();
    showSettings();
}

QString SpectrumColumn::hintText(int modeIndex, bool hasCombinedWeights) {
    // An index that maps to no mode is treated as off.
    switch (segmentValue<DetectionFilterMode>(modeIndex).value_or(DetectionFilterMode::off)) {
        case DetectionFilterMode::off:
            return QStringLiteral("detector hears everything");
        case DetectionFilterMode::voice:
        case DetectionFilterMode::custom:
            return QStringLiteral("shaded band is what it hears");
        case DetectionFilterMode::trained:
            return hasCombinedWeights ? QStringLiteral("shading is what it listens for")
                                      : QStringLiteral("no profile enabled");
    }
    return {};
}

void SpectrumColumn::setGraphHeight(int height) { graph_->setFixedHeight(height); }

void SpectrumColumn::refresh() {
    // analyze may return no frame; the empty optional is passed to both meters and graph rather
    // than skipped.
    std::optional<SpectrumFrame> frame = monitor_.spectrum().analyze(SpectrumSheet::sampleRate(monitor_));
    meters_->setFrame(frame);
    graph_->setFrame(std::move(frame));
    // Weights are re-read on every tick, so toggling a profile changes the shading without a
    // settings signal.
    graph_->setCombinedWeights(monitor_.profiles().combinedWeights());
}

QString SpectrumColumn::hintLine() const { return hint_->text(); }

void SpectrumColumn::showSettings() {
    const DetectionFilterMode mode = settings_.detectionFilterMode();
    picker_->setCurrentIndex(segmentIndex(mode));
    hint_->setText(hintText(segmentIndex(mode), monitor_.profiles().combinedWeights().has_value()));
    profiles_->setVisible(mode == DetectionFilterMode::trained);
    const bool custom = mode == DetectionFilterMode::custom;
    lowCut_->setVisible(custom);
    highCut_->setVisible(custom);
    // Corner values are set even while the sliders are hidden, so they are already current when
    // custom is picked.
    lowCut_->setValue(settings_.sidechainHighpassHz());
    highCut_->setValue(settings_.sidechainLowpassHz());
    description_->setText(SpectrumSheet::description(mode));
    graph_->update();
}

void SpectrumColumn::showProfiles() {
    // takeAt(0) until it returns null empties the row. Widgets are deleted later because this
    // rebuild can run from inside the click handler of the very check box being removed.
    while (QLayoutItem* item = profileFlow_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();  // may be the check being clicked
        delete item;
    }
    ProfileStore& store = monitor_.profiles();
    for (const TrainedProfile& profile : store.profiles()) {
        auto* check = new CheckBoxRow(QString::fromStdString(profile.name), TextStyle::caption);
        check->setChecked(profile.isEnabled);
        // Only the id is captured. The click looks the profile up again in the store's current
        // list and does nothing if it is gone.
        const Uuid id = profile.id;
        connect(check, &CheckBoxRow::clicked, this, [this, id](bool on) {
            ProfileStore& s = monitor_.profiles();
            for (const TrainedProfile& p : s.profiles())
                if (p.id == id) {
                    s.setEnabled(on, p);
                    return;
                }
        });
        profileFlow_->addWidget(check);
    }
    // The hint depends on the combined weights, which change with which profiles are enabled, so
    // it is refreshed here as well as in showSettings.
    hint_->setText(hintText(segmentIndex(settings_.detectionFilterMode()), store.combinedWeights().has_value()));
}

}  // namespace hushnow
