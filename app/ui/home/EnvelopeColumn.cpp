/*
 * Builds the envelope column: a step-response preview with a room marker laid over it, the
 * preview's summary, a detector-mode picker and five millisecond sliders. Settings signals drive
 * showSettings. It syncs the picker, hides the RMS window row outside RMS mode, feeds the preview
 * its inputs and rebuilds the help hover when the preview's help text changes. refresh only moves
 * the marker to the monitor's latest envelope, and an event filter keeps the marker sized to the
 * preview.
 */
#include "app/ui/home/EnvelopeColumn.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/InfoHover.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/SettingSlider.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ValueFormats.h"
#include "app/ui/home/RoomMarker.h"
#include "app/ui/home/ScopeColumnPieces.h"
#include "app/ui/sheets/BallisticsPreview.h"

#include <QEvent>
#include <QVBoxLayout>

namespace hushnow {

using namespace ScopeColumnPieces;

EnvelopeColumn::EnvelopeColumn(Settings& settings, AudioMonitor& monitor, InfoHint* hint, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      hint_(hint),
      preview_(new BallisticsPreview),
      marker_(new RoomMarker(preview_)),
      summary_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)),
      modes_(new SegmentedPicker(segmentTitles<DetectorMode>())) {
    setMinimumWidth(290);
    setMaximumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    column->addWidget(caption(QStringLiteral("Envelope"), enlarge_));
    connect(enlarge_, &LinkButton::clicked, this, &EnvelopeColumn::enlargeRequested);
    column->addWidget(new TextLabel(QStringLiteral("step response"), TextStyle::caption2, ThemeColor::secondary));
    column->addWidget(preview_);
    // Installed so that Resize events on the preview reach eventFilter.
    preview_->installEventFilter(this);
    summary_->setFont(Theme::systemFont(10));
    summary_->setWordWrap(true);
    column->addWidget(summary_);
    column->addWidget(paddedDivider());

    column->addWidget(sectionLabel(QStringLiteral("Ballistics"), QStringLiteral("How quickly the envelope follows "
                                                                                "the room.")));
    modes_->setAccessibleName(QStringLiteral("Detector"));
    column->addWidget(modes_);
    // Rows are appended to rows_ in call order, and row() indexes rows_ by the Row enum's
    // position. The calls below must therefore stay in the enum's order: attack, release, RMS
    // window, show after, hide after.
    const auto addRow = [&](const ValueSetting<double>& setting, const QString& label, const QString& help) {
        auto* row = new SettingSlider(settings_, setting, label, ValueFormats::milliseconds);
        row->setRowLayout({.labelWidth = 80, .valueWidth = 62, .spacing = 8});
        column->addWidget(info(row, hint, label, help));
        rows_.push_back(row);
    };
    addRow(SettingsTable::attackMs, QStringLiteral("Attack"),
           QStringLiteral("How fast the envelope is allowed to rise. Formally the time to cover about 63 percent of "
                          "the distance to a new level. Short attack catches a single shout."));
    addRow(SettingsTable::releaseMs, QStringLiteral("Release"),
           QStringLiteral("How fast the envelope falls back afterwards. Too fast and the meter chatters on every "
                          "pause; too slow and it stays pinned after the room settles."));
    addRow(SettingsTable::rmsWindowMs, QStringLiteral("RMS window"),
           QStringLiteral("How long the energy is averaged over before the ballistics see it. A third time constant, "
                          "in series with attack and release, which is why RMS reacts more slowly than peak."));
    column->addWidget(sectionLabel(QStringLiteral("Hold"),
                                   QStringLiteral("Delays before the overlay appears and before it clears.")));
    addRow(SettingsTable::holdOnMs, QStringLiteral("Show after"),
           QStringLiteral("An on-delay. The room must stay over the threshold this long before the overlay appears, "
                          "so one shout does not trigger it."));
    addRow(SettingsTable::holdOffMs, QStringLiteral("Hide after"),
           QStringLiteral("Hold, the same parameter a noise gate has. The overlay stays up this long after the room "
                          "drops back under, so it does not flicker during a pause."));
    column->addStretch(1);

    connect(modes_, &SegmentedPicker::activated, this, [this](int index) {
        // An index that maps to no mode leaves the setting untouched.
        if (const auto mode = segmentValue<DetectorMode>(index)) settings_.setMode(*mode);
    });
    // The rows follow their settings themselves; the preview follows them all.
    for (auto changed : {&Settings::attackMsChanged, &Settings::releaseMsChanged, &Settings::rmsWindowMsChanged,
                         &Settings::holdOnMsChanged, &Settings::holdOffMsChanged, &Settings::thresholdDbChanged})
        connect(&settings_, changed, this, &EnvelopeColumn::showSettings);
    connect(&settings_, &Settings::modeChanged, this, &EnvelopeColumn::showSettings);
    connect(&settings_, &Settings::showSignChanged, this, &EnvelopeColumn::showSettings);
    SchoolLock::apply(modes_, settings_, SettingsTable::mode.key);
    // Runs once so the widgets match the settings before any change arrives.
    showSettings();
}

QString EnvelopeColumn::actionNoun(bool showSign) {
    return showSign ? QStringLiteral("The sign") : QStringLiteral("The trigger");
}

void EnvelopeColumn::setGraphHeight(int height) { preview_->setFixedHeight(height); }

void EnvelopeColumn::refresh() { marker_->setEnvelopeDb(monitor_.snapshot().envelopeDb); }

QString EnvelopeColumn::summaryText() const { return summary_->text(); }

void EnvelopeColumn::showSettings() {
    const DetectorMode mode = settings_.mode();
    modes_->setCurrentIndex(segmentIndex(mode));
    row(Row::rmsWindow)->setVisible(mode == DetectorMode::rms);
    // The preview takes every ballistic setting from settings_ at once, plus the noun its text
    // uses for the action. The summary read next depends on these inputs, so it must come after.
    preview_->setInputs(BallisticsPreview::inputsFrom(settings_), actionNoun(settings_.showSign()));
    summary_->setText(preview_->summary());
    // The help text depends on the detector kind.
    const QString help = preview_->help();
    // The help text is kept on the hover as a dynamic "detail" property. A new hover is made only
    // when there is none or its text differs, so changes that leave the help the same keep the
    // same hover.
    if (!previewHelp_ || previewHelp_->property("detail").toString() != help) {
        // QPointer turns null if the hover was destroyed elsewhere, and deleting null does
        // nothing, so both the first call and a vanished hover pass here.
        delete previewHelp_.data();
        previewHelp_ = new InfoHover(preview_, hint_, QStringLiteral("Envelope"), help);
        previewHelp_->setProperty("detail", help);
    }
}

bool EnvelopeColumn::eventFilter(QObject* watched, QEvent* event) {
    // The marker covers the whole preview and is resized with it. The event is still passed on
    // unchanged.
    if (watched == preview_ && event->type() == QEvent::Resize) marker_->setGeometry(preview_->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace hushnow
