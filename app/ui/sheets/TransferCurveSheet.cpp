/*
 * Builds the transfer curve dialog: a curve view of the compressor's static response, live
 * readouts of the room level and what the curve would do to it, threshold, ratio and knee sliders,
 * and a plain-language explanation. Slider edits go to Settings, whose change signals call
 * showSettings to rebuild the explanation and the curve's inputs. A LiveRefresh timer calls
 * refresh about 15 times a second. Each call reads the envelope through the supplied callable and
 * formats the readouts with the static readouts helper.
 */
#include "app/ui/sheets/TransferCurveSheet.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/Divider.h"
#include "app/ui/controls/SettingSlider.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/graphs/TransferCurveView.h"
#include "app/ui/controls/ValueFormats.h"
#include "app/ui/sheets/SheetHeader.h"
#include "dsp/CompressorCurve.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace hushnow {

namespace {

// 1000 / 15 truncates to 66 ms.
constexpr std::chrono::milliseconds livePeriod{1000 / 15};
constexpr int sheetWidth = 520;
constexpr int padding = 20;
// Envelope levels at or below this count as silence; the -120 used when no reader is given falls
// under it.
constexpr double silenceDb = -119;

// A small stack of a label over its value.
QWidget* labelledValue(const QString& label, TextLabel*& value) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(new TextLabel(label, TextStyle::caption2, ThemeColor::secondary));
    // Assigns the new label through the reference, so the member passed in must be filled before
    // refresh first reads it.
    value = new TextLabel({}, TextStyle::body);
    value->setMonospaced(TextStyle::body);
    column->addWidget(value);
    return box;
}

}  // namespace

TransferCurveSheet::TransferCurveSheet(Settings& settings, EnvelopeReader envelopeDb, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      envelopeDb_(std::move(envelopeDb)),
      curve_(new TransferCurveView),
      threshold_(new SettingSlider(settings, SettingsTable::thresholdDb, QStringLiteral("Threshold"),
                                   [](double v) { return ValueFormats::printf("%.1f dBFS", v); })),
      ratio_(new SettingSlider(settings, SettingsTable::ratio, QStringLiteral("Ratio"),
                               [](double v) { return ValueFormats::printf("%.1f :1", v); })),
      knee_(new SettingSlider(settings, SettingsTable::kneeDb, QStringLiteral("Knee"),
                              [](double v) { return ValueFormats::printf("%.0f dB", v); })),
      explanation_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)) {
    setModal(true);
    setWindowTitle(QStringLiteral("Transfer curve"));
    setFixedWidth(sheetWidth);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(16);

    stack->addLayout(sheetHeader(this, QStringLiteral("Transfer curve")));

    auto* live = new QVBoxLayout;
    live->setSpacing(12);
    // Fits within the 480 px left inside the 520 px sheet's padding.
    curve_->setMinimumSize(420, 420);
    live->addWidget(curve_);
    auto* readoutRow = new QHBoxLayout;
    readoutRow->setSpacing(18);
    readoutRow->addWidget(labelledValue(QStringLiteral("room in"), roomIn_));
    readoutRow->addWidget(labelledValue(QStringLiteral("would come out"), wouldComeOut_));
    readoutRow->addWidget(labelledValue(QStringLiteral("gain reduction"), gainReduction_));
    readoutRow->addStretch(1);
    live->addLayout(readoutRow);
    stack->addLayout(live);

    stack->addWidget(new Divider);

    for (LabelledSlider* row : {threshold_, ratio_, knee_}) {
        row->setRowLayout({.labelWidth = 70, .valueWidth = 70, .spacing = 8});
        stack->addWidget(row);
    }
    for (auto signal : {&Settings::thresholdDbChanged, &Settings::ratioChanged, &Settings::kneeDbChanged})
        connect(&settings_, signal, this, &TransferCurveSheet::showSettings);

    explanation_->setWordWrap(true);
    stack->addWidget(explanation_);

    // Sets the explanation and curve before the first readouts, so the sheet opens with every part
    // filled.
    showSettings();
    live_ = new LiveRefresh(this, livePeriod, [this] { refresh(); });
    refresh();
}

TransferCurveSheet::Readouts TransferCurveSheet::readouts(double envelopeDb, double thresholdDb, double ratio,
                                                          double kneeDb) {
    // The in and out readouts show "--" at silence, but gain reduction is still computed and
    // shown.
    const bool silent = envelopeDb <= silenceDb;
    const QString dash = QStringLiteral("--");
    return {
        silent ? dash : ValueFormats::printf("%.1f dB", envelopeDb),
        silent ? dash
               : ValueFormats::printf("%.1f dB", CompressorCurve::outputDb(envelopeDb, thresholdDb, ratio, kneeDb)),
        ValueFormats::printf("%.1f dB", CompressorCurve::gainReductionDb(envelopeDb, thresholdDb, ratio, kneeDb)),
    };
}

QString TransferCurveSheet::explanation(double ratio, double kneeDb) {
    // A ratio of 4 reads "4.0", giving "at 4.0:1 every 4.0 dB of extra input buys one dB".
    const QString r = QString::asprintf("%.1f", ratio);
    // The knee is shown in whole decibels, truncated toward zero: 6.7 reads "6" and -0.5 reads
    // "0". Non-finite values skip the cast to long long, which would be undefined, and print as
    // they are.
    const double knee = std::trunc(kneeDb);
    const QString k = std::isfinite(knee) ? QString::number(static_cast<long long>(knee)) : QString::number(kneeDb);
    return QStringLiteral(
               "Below the threshold the curve sits on the dashed unity line: what goes in comes out. Above "
               "it the curve flattens to the ratio, so at ") +
           r + QStringLiteral(":1 every ") + r +
           QStringLiteral(" dB of extra input buys one dB of extra output. The knee rounds the corner over ") + k +
           QStringLiteral(" dB instead of bending sharply.");
}

void TransferCurveSheet::showSettings() {
    explanation_->setText(explanation(settings_.ratio(), settings_.kneeDb()));
    // The window sizes itself from its minimum, which a wrapping label does not
    // raise by itself; the sheet's width is fixed, so its lines are known.
    explanation_->setMinimumHeight(explanation_->heightForWidth(sheetWidth - 2 * padding));
    // Starting from the view's current inputs keeps the fields this sheet does not set.
    TransferCurveView::Inputs inputs = curve_->inputs();
    inputs.thresholdDb = settings_.thresholdDb();
    inputs.ratio = settings_.ratio();
    inputs.kneeDb = settings_.kneeDb();
    // Makeup gain is held at 0, so the curve plots the settings' threshold, ratio and knee alone.
    inputs.makeupDb = 0;
    inputs.detailed = true;
    curve_->setInputs(inputs);
}

void TransferCurveSheet::refresh() {
    // Without an envelope reader the level is -120, below silenceDb, so the readouts show dashes.
    const double envelope = envelopeDb_ ? envelopeDb_() : -120;
    curve_->setCurrentInputDb(envelope);
    const Readouts r = readouts(envelope, settings_.thresholdDb(), settings_.ratio(), settings_.kneeDb());
    roomIn_->setText(r.roomIn);
    wouldComeOut_->setText(r.wouldComeOut);
    gainReduction_->setText(r.gainReduction);
}

// Returns the text that is shown, so callers can check the displayed text rather than recompute
// it.
QString TransferCurveSheet::explanationText() const { return explanation_->text(); }

TransferCurveSheet::Readouts TransferCurveSheet::shownReadouts() const {
    return {roomIn_->text(), wouldComeOut_->text(), gainReduction_->text()};
}

}  // namespace hushnow
