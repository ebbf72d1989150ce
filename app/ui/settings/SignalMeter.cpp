/*
 * Shows whether sound reaches the chosen input: a coloured status line with a symbol, the raw
 * level, the held peak, and a meter against the threshold. refresh reads the monitor's current
 * snapshot and status each time it runs. It runs once at construction, then on every monitor
 * status change and every threshold change in the settings.
 */
#include "app/ui/settings/SignalMeter.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/SymbolLabel.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/graphs/MeterView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hushnow {

namespace {

// A level at or below this counts as silence: it is shown as "--" and, while the monitor runs,
// reported as no signal.
constexpr double silentDb = -119;

// For example, -23.46 with "%.1f dBFS" gives "-23.5 dBFS", while -119 or -150 gives "--".
QString level(double db, const char* format) {
    return db <= silentDb ? QStringLiteral("--") : QString::asprintf(format, db);
}

}  // namespace

SignalMeter::SignalMeter(Settings& settings, AudioMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      symbol_(new SymbolLabel(QStringLiteral("pause.circle"), TextStyle::caption, ThemeColor::secondary)),
      status_(new TextLabel({}, TextStyle::caption)),
      level_(new TextLabel({}, TextStyle::body)),
      peak_(new TextLabel({}, TextStyle::caption2, ThemeColor::secondary)),
      meter_(new MeterView) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(5);
    statusRow->addWidget(symbol_, 0, Qt::AlignTop);
    status_->setWordWrap(true);
    statusRow->addWidget(status_, 1);
    column->addLayout(statusRow);

    auto* levels = new QHBoxLayout;
    level_->setMonospaced(TextStyle::body);
    peak_->setMonospaced(TextStyle::caption2);
    levels->addWidget(level_);
    levels->addStretch(1);
    levels->addWidget(peak_);
    column->addLayout(levels);

    meter_->setFixedHeight(12);
    column->addWidget(meter_);

    connect(&monitor_, &AudioMonitor::statusChanged, this, &SignalMeter::refresh);
    connect(&settings_, &Settings::thresholdDbChanged, this, &SignalMeter::refresh);
    refresh();
}

void SignalMeter::refresh() {
    const LevelSnapshot& snapshot = monitor_.snapshot();
    const double raw = snapshot.rawEnvelopeDb;
    const double peak = snapshot.peakHoldDb;
    ThemeColor role = ThemeColor::secondary;
    // The cases are checked in order: a stopped monitor comes first whatever the level, then a
    // silent raw envelope, then signal present. The role starts as secondary, so the stopped state
    // keeps that colour.
    if (!monitor_.status().isRunning()) {
        symbol_->setSymbolName(QStringLiteral("pause.circle"));
        status_->setText(QStringLiteral("Not listening. Turn HushNow on to see input."));
    } else if (raw <= silentDb) {
        role = ThemeColor::orange;
        symbol_->setSymbolName(QStringLiteral("exclamationmark.triangle"));
        status_->setText(QStringLiteral(
            "No signal on this input. Check the channel, the input volume, the gain, and phantom power."));
    } else {
        role = ThemeColor::green;
        symbol_->setSymbolName(QStringLiteral("checkmark.circle"));
        status_->setText(QStringLiteral("Signal present"));
    }
    symbol_->setColorRole(role);
    status_->setColorRole(role);
    level_->setText(level(raw, "%.1f dBFS"));
    // The peak carries no unit, giving for example "peak -12.0" or "peak --".
    peak_->setText("peak " + level(peak, "%.1f"));
    // The threshold is read from the settings on each refresh, which is why a threshold change
    // alone is connected to a redraw.
    meter_->setLevels(raw, peak, settings_.thresholdDb(), floorDb);
}

}  // namespace hushnow
