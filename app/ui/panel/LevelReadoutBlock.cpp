/*
 * Lays out the room level in large rolling digits beside the mode name, with the peak and over-by
 * texts in a trailing column. Below come the level meter and a would-be gain reduction row.
 * refresh takes the monitor's last snapshot and passes it to showSnapshot, which rewrites every
 * text, colour and meter from that snapshot and the current threshold and mode. The panel's clock
 * calls refresh, and a mode change calls it too, so the mode name updates without waiting for a
 * tick.
 */
#include "app/audio/LevelReadout.h"
#include "app/ui/panel/LevelReadoutBlock.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"
#include "app/ui/graphs/GainReductionMeter.h"
#include "app/ui/graphs/MeterView.h"
#include "app/ui/controls/RollingText.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ValueFormats.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hushnow {

namespace {

constexpr double levelPixelSize = 30;
constexpr int valueBoxWidth = 58;

// Moves a label's text down so its baseline meets `baseline`.
void alignBaseline(TextLabel* label, int baseline) {
    // Ascent is the height of the text above its baseline, so the top margin makes up the
    // difference; for example, baseline 28 and ascent 10 give an 18 px margin. A label whose
    // ascent already reaches past the baseline gets a margin of 0, never a negative one.
    const int shift = std::max(0, baseline - QFontMetrics(label->font()).ascent());
    label->setContentsMargins(0, shift, 0, 0);
}

}  // namespace

LevelReadoutBlock::LevelReadoutBlock(Settings& settings, AudioMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      level_(new RollingText),
      mode_(new TextLabel({}, TextStyle::caption2, ThemeColor::secondary)),
      peak_(new TextLabel({}, TextStyle::caption2, ThemeColor::secondary)),
      overBy_(new TextLabel({}, TextStyle::caption2, ThemeColor::secondary)),
      meter_(new MeterView),
      reduction_(new GainReductionMeter),
      reductionValue_(new TextLabel({}, TextStyle::caption2, ThemeColor::secondary)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The readout row lines up on the first text baseline: the large level,
    // its mode and the first line of the trailing column.
    level_->setFont(Theme::monospacedSystemFont(levelPixelSize, QFont::Medium));
    mode_->setStyle(TextStyle::caption2, QFont::Bold);
    peak_->setMonospaced(TextStyle::caption2);
    overBy_->setMonospaced(TextStyle::caption2);
    for (TextLabel* l : {peak_, overBy_}) l->setAlignment(Qt::AlignRight | Qt::AlignTop);
    mode_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The large level's baseline is measured once here, after its font is set; the smaller labels
    // get top margins to meet it.
    const int baseline = level_->baseline();
    alignBaseline(mode_, baseline);

    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(1);
    trailing->addWidget(peak_);
    trailing->addWidget(overBy_);
    // Only peak_ is aligned because it is the trailing column's first line; overBy_ sits 1 px
    // below it.
    alignBaseline(peak_, baseline);

    auto* readout = new QHBoxLayout;
    readout->setSpacing(8);
    readout->addWidget(level_, 0, Qt::AlignTop);
    readout->addWidget(mode_, 0, Qt::AlignTop);
    readout->addStretch(1);
    readout->addLayout(trailing);
    trailing->setAlignment(Qt::AlignTop);
    column->addLayout(readout);

    // What moves at the display's rate paints the panel's plain background
    // under itself, so its frames repaint it alone.
    for (QWidget* w : std::initializer_list<QWidget*>{level_, meter_, reduction_})
        w->setAttribute(Qt::WA_OpaquePaintEvent);
    meter_->setFixedHeight(12);
    column->addWidget(meter_);

    auto* reductionRow = new QHBoxLayout;
    reductionRow->setSpacing(6);
    reductionRow->addWidget(
        new TextLabel(QStringLiteral("Would-be gain reduction"), TextStyle::caption2, ThemeColor::secondary));
    reduction_->setFixedHeight(8);
    reductionRow->addWidget(reduction_, 1);
    reductionValue_->setMonospaced(TextStyle::caption2);
    reductionValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed width keeps the reduction bar the same length as the value text changes.
    reductionValue_->setFixedWidth(valueBoxWidth);
    reductionRow->addWidget(reductionValue_);
    column->addLayout(reductionRow);

    connect(&settings_, &Settings::modeChanged, this, &LevelReadoutBlock::refresh);
    // refresh fills every text before the sizes below are fixed, so the height taken from
    // reductionValue_ is measured with text in it.
    refresh();
    // The texts that change at every refresh keep one size (right-aligned,
    // they end where they did), so a new level never sends the panel, and the
    // popover after it, through a new layout.
    peak_->reserveSizeFor({QStringLiteral("peak -00.0 dBFS"), QStringLiteral("peak 000 dB SPL")});
    // An envelope of -10 dB against a threshold of 10 dB gives a distance of -20 dB, a negative
    // two-digit value used as the widest over-by text to reserve for.
    overBy_->reserveSizeFor({overByText(-10, 10)});
    reductionValue_->setFixedHeight(reductionValue_->sizeHint().height());
}

QString LevelReadoutBlock::overByText(double envelopeDb, double thresholdDb) {
    return LevelReadout::overByText(envelopeDb, thresholdDb);
}

void LevelReadoutBlock::refresh() { showSnapshot(monitor_.snapshot()); }

void LevelReadoutBlock::showSnapshot(const LevelSnapshot& s) {
    const double thresholdDb = settings_.thresholdDb();
    // The room level is kept in levelReadout_ so that levelReadout() returns the number behind the
    // text just shown.
    levelReadout_ = LevelReadout::roomLevel(s, settings_);
    level_->setText(levelReadout_.text(LevelReadout::Form::withUnit));
    // The large level and the over-by text both turn red while the snapshot is over the threshold,
    // and go back to their usual colours otherwise.
    level_->setColorRole(s.isOver ? ThemeColor::red : ThemeColor::primary);
    mode_->setText(ValueFormats::text(title(settings_.mode())).toUpper());
    peak_->setReservedText("peak " + LevelReadout::level(s.peakHoldDb, settings_).text(LevelReadout::Form::withUnit));
    overBy_->setReservedText(overByText(s.envelopeDb, thresholdDb));
    overBy_->setColorRole(s.isOver ? ThemeColor::red : ThemeColor::secondary);
    // The meter's floor is meterFloorDb, -60 dB; the envelope, held peak and threshold are all
    // passed in dB.
    meter_->setLevels(s.envelopeDb, s.peakHoldDb, thresholdDb, meterFloorDb);
    // The bar's full scale is reductionFullScaleDb, 24 dB.
    reduction_->setReduction(s.gainReductionDb, reductionFullScaleDb);
    // Printed with one decimal, so 6.04 shows as "6.0 dB".
    reductionValue_->setText(QString::asprintf("%.1f dB", s.gainReductionDb));
}

QString LevelReadoutBlock::modeText() const { return mode_->text(); }
QString LevelReadoutBlock::peakText() const { return peak_->text(); }
QString LevelReadoutBlock::overByText() const { return overBy_->text(); }
QString LevelReadoutBlock::reductionText() const { return reductionValue_->text(); }

}  // namespace hushnow
