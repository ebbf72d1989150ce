/*
 * Shows the gain stage: a small transfer curve drawn from threshold, ratio, knee and the make-up
 * in effect, with sliders for ratio, knee and make-up and an auto make-up check. Each slider is
 * built by settingSlider against its SettingsTable entry, and the check writes setAutoMakeup.
 * showSettings is connected to every Settings signal that alters the curve and rewrites curve,
 * legend, check and make-up page from Settings. refresh, called by the owner on each graph tick,
 * only moves the curve's current input to the monitor's envelope level.
 */
#include "app/ui/home/TransferCurveColumn.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/CheckBoxRow.h"
#include "app/ui/controls/InfoHover.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ValueFormats.h"
#include "app/ui/graphs/TransferCurveView.h"
#include "app/ui/home/ScopeColumnPieces.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hushnow {

using namespace ScopeColumnPieces;

TransferCurveColumn::TransferCurveColumn(Settings& settings, AudioMonitor& monitor, InfoHint* hint, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      curve_(new TransferCurveView),
      legend_(new TextLabel({}, TextStyle::caption, ThemeColor::tertiary)),
      ratio_(settingSlider(settings, SettingsTable::ratio, QStringLiteral("Ratio"),
                           [](double v) { return ValueFormats::printf("%.1f :1", v); })),
      knee_(settingSlider(settings, SettingsTable::kneeDb, QStringLiteral("Knee"),
                          [](double v) { return ValueFormats::printf("%.0f dB", v); })),
      autoMakeup_(new CheckBoxRow(QStringLiteral("Auto make-up"), TextStyle::caption)),
      makeup_(new QStackedWidget),
      automaticValue_(new TextLabel({}, TextStyle::caption2, ThemeColor::secondary)),
      makeupSlider_(settingSlider(settings, SettingsTable::makeupGainDb, QStringLiteral("Make-up"),
                                  [](double v) { return ValueFormats::printf("%.1f dB", v); })) {
    // The column stays between 190 and 250 px wide, whatever its stretch share in the row.
    setMinimumWidth(190);
    setMaximumWidth(250);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    column->addWidget(caption(QStringLiteral("Transfer curve"), enlarge_));
    connect(enlarge_, &LinkButton::clicked, this, &TransferCurveColumn::enlargeRequested);
    column->addWidget(
        info(curve_, hint, QStringLiteral("Transfer curve"),
             QStringLiteral("Input level across, output level up. The dashed diagonal is no compression "
                            "at all; the bend is your threshold. Click to open it full size with axes.")));
    // A click on the curve asks for the sheet just as the link does.
    connect(curve_, &TransferCurveView::clicked, this, &TransferCurveColumn::enlargeRequested);
    legend_->setFont(Theme::systemFont(9));
    legend_->setWordWrap(true);
    column->addWidget(legend_);
    column->addWidget(paddedDivider());
    column->addWidget(sectionLabel(QStringLiteral("Level"), QStringLiteral("How hard what is over the threshold gets "
                                                                           "pulled down.")));
    column->addWidget(info(ratio_, hint, QStringLiteral("Ratio"),
                           QStringLiteral("How hard what is over the threshold gets pulled down. At 4:1, four "
                                          "decibels of extra input buy one decibel of extra output. You can count the "
                                          "slope off the transfer curve.")));
    column->addWidget(info(knee_, hint, QStringLiteral("Knee"),
                           QStringLiteral("How sharply the curve bends at the threshold. A hard knee turns a corner; a "
                                          "soft knee rounds it over this many decibels so compression eases in.")));

    auto* makeupBox = new QVBoxLayout;
    makeupBox->setSpacing(4);
    makeupBox->addWidget(info(autoMakeup_, hint, QStringLiteral("Auto make-up gain"),
                              QStringLiteral("Adds back exactly what the compressor would take off a full-scale "
                                             "signal, so the loudest possible input still arrives at full scale. "
                                             "Computed from the threshold and ratio rather than set by hand.")));
    // The read-only automatic value is added first, so it is page 0, and the slider is page 1;
    // showSettings relies on this order.
    auto* automatic = new QWidget;
    auto* automaticRow = new QHBoxLayout(automatic);
    automaticRow->setContentsMargins(0, 0, 0, 0);
    automaticRow->setSpacing(8);
    auto* makeupLabel = new TextLabel(QStringLiteral("Make-up"), TextStyle::caption);
    makeupLabel->setFixedWidth(80);
    automaticRow->addWidget(makeupLabel);
    automaticRow->addStretch(1);
    automaticValue_->setMonospaced(TextStyle::caption2);
    automaticRow->addWidget(automaticValue_);
    makeup_->addWidget(automatic);
    makeup_->addWidget(info(makeupSlider_, hint, QStringLiteral("Make-up gain"),
                            QStringLiteral("Level added after the compressor, to put back what it took away. "
                                           "Compression makes things quieter; make-up gain is why compressed "
                                           "material ends up louder.")));
    makeupBox->addWidget(makeup_);
    column->addLayout(makeupBox);
    column->addStretch(1);

    // The check writes Settings directly. autoMakeupChanged then brings the column back through
    // showSettings.
    connect(autoMakeup_, &CheckBoxRow::clicked, &settings_, &Settings::setAutoMakeup);
    SchoolLock::apply(ratio_, settings_, SettingsTable::ratio.key);
    SchoolLock::apply(knee_, settings_, SettingsTable::kneeDb.key);
    SchoolLock::apply(makeupSlider_, settings_, SettingsTable::makeupGainDb.key);
    SchoolLock::apply(autoMakeup_, settings_, SettingsTable::autoMakeup.key);
    // The threshold is set in another row, yet it moves the curve's bend, so its signal is
    // listened to here too.
    for (auto changed : {&Settings::thresholdDbChanged, &Settings::ratioChanged, &Settings::kneeDbChanged,
                         &Settings::makeupGainDbChanged})
        connect(&settings_, changed, this, &TransferCurveColumn::showSettings);
    connect(&settings_, &Settings::autoMakeupChanged, this, &TransferCurveColumn::showSettings);
    showSettings();
}

double TransferCurveColumn::effectiveMakeupDb(const Settings& s) {
    // With auto on, the hand-set make-up is kept in Settings but ignored.
    return s.autoMakeup() ? s.automaticMakeupDb() : s.makeupGainDb();
}

void TransferCurveColumn::setGraphHeight(int height) { curve_->setFixedHeight(height); }

void TransferCurveColumn::refresh() { curve_->setCurrentInputDb(monitor_.snapshot().envelopeDb); }

QString TransferCurveColumn::legendText() const { return legend_->text(); }

void TransferCurveColumn::showSettings() {
    const double makeup = effectiveMakeupDb(settings_);
    // The view's current inputs are copied first, so fields this column does not set keep their
    // values.
    TransferCurveView::Inputs in = curve_->inputs();
    in.thresholdDb = settings_.thresholdDb();
    in.ratio = settings_.ratio();
    in.kneeDb = settings_.kneeDb();
    in.makeupDb = makeup;
    in.detailed = false;
    curve_->setInputs(in);
    // The make-up colour is named only when the effective make-up exceeds the curve's own
    // visibility limit.
    legend_->setText(makeup > TransferCurveView::makeupVisibleDb
                         ? QStringLiteral("blue is compressed  \u00B7  orange adds make-up gain")
                         : QStringLiteral("dot is the room  \u00B7  dashed is no compression"));
    autoMakeup_->setChecked(settings_.autoMakeup());
    // Page 0 shows the automatic value while auto is on; page 1 is the slider.
    makeup_->setCurrentIndex(settings_.autoMakeup() ? 0 : 1);
    // The automatic value is kept current even while its page is hidden, with one decimal, e.g.
    // 3.04 shows as "3.0 dB".
    automaticValue_->setText(ValueFormats::printf("%.1f dB", settings_.automaticMakeupDb()));
}

}  // namespace hushnow
