/*
 * Builds the calibration settings page from two alternative blocks: the numbered steps with a live
 * measuring row, and the calibrated summary. A reference table is added that shows only while
 * calibrated. A single refresh() redraws all of it from the monitor's status and raw level, the
 * settings, the typed reference and the optional watchdog, and the constructor connects it to
 * every signal that changes those. Calibrating stores the offset and then the calibrated flag,
 * whose change signals run refresh and swap the blocks; clearing turns the flag off and resets the
 * offset to 0.
 */
#include "app/ui/settings/CalibrationPanel.h"

#include "app/audio/AudioMonitor.h"
#include "app/audio/CalibrationWatchdog.h"
#include "app/audio/MonitorStatus.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SymbolLabel.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/settings/CalibrationReference.h"
#include "app/ui/settings/FormGroup.h"
#include "app/ui/settings/ReferenceLevels.h"
#include "app/ui/style/TouchTarget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace hushnow {

namespace {

// A level at or below this is shown as "--" rather than a number, both in the measuring row and in
// the calibrated room reading.
constexpr double silentDb = -119;

// The step number on an accent-coloured disc.
class StepBadge : public QWidget {
public:
    // The number is formatted once here; the badge has a fixed 16 by 16 size, which the disc
    // fills.
    explicit StepBadge(int number) : number_(QString::number(number)) { setFixedSize(16, 16); }

protected:
    // Paints a filled disc in the palette's accent colour, then the number in bold white centred
    // over it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::accent, palette()));
        p.drawEllipse(QRectF(rect()));
        p.setPen(Qt::white);
        p.setFont(Theme::font(TextStyle::caption2, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, number_);
    }

private:
    QString number_;
};

TextLabel* wrapping(TextLabel* label) {
    label->setWordWrap(true);
    return label;
}

// A symbol beside a caption, in one colour.
QWidget* symbolLine(const QString& symbol, TextLabel* text, ThemeColor role, TextStyle style = TextStyle::caption) {
    // The returned row becomes the text label's parent, which is how refresh later reaches the
    // whole row through refusal_->parentWidget().
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // Aligned to the top so the symbol stays beside the first line when the text wraps.
    row->addWidget(new SymbolLabel(symbol, style, role), 0, Qt::AlignTop);
    text->setColorRole(role);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return line;
}

QString weightingText(LevelWeighting weighting) {
    return weighting == LevelWeighting::aWeighted ? QStringLiteral("A-weighted") : QStringLiteral("unweighted (flat)");
}

}  // namespace

CalibrationPanel::CalibrationPanel(Settings& settings, AudioMonitor& monitor, CalibrationWatchdog* watchdog,
                                   QWidget* parent)
    : QWidget(parent), settings_(settings), monitor_(monitor), watchdog_(watchdog) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* group = new FormGroup(QStringLiteral("Calibration (optional)"));
    auto* block = new QWidget;
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(10);
    blockColumn->addWidget(wrapping(new TextLabel(
        QStringLiteral("HushNow works fine without this. It measures dBFS, which is relative to your microphone and "
                       "its gain, and the Set to current room button sets a sensible threshold in those terms. "
                       "Calibrate only if you want the numbers to read as real loudness, in dB SPL, so you can aim "
                       "at a figure like 70 dB."),
        TextStyle::caption, ThemeColor::secondary)));
    // makeSteps and makeCalibrated create field_, calibrate_ and clear_, so they must run before
    // the connections below; the final refresh sets which block is visible.
    blockColumn->addWidget(makeSteps());
    blockColumn->addWidget(makeCalibrated());
    group->addRow(block);
    column->addWidget(group);

    auto* reference = new FormGroup(QStringLiteral("For reference"));
    reference->addRow(new ReferenceLevels);
    referenceGroup_ = reference;
    column->addWidget(reference);

    // Each keystroke redraws, so the refusal note and the Calibrate button's enabled state follow
    // the text as it is typed.
    connect(field_, &QLineEdit::textChanged, this, &CalibrationPanel::refresh);
    // Return calibrates only when the button is enabled, so it needs the same ready state and
    // readable reference as a click.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (calibrate_->isEnabled()) calibrateNow();
    });
    connect(calibrate_, &BorderedButton::clicked, this, &CalibrationPanel::calibrateNow);
    // Resets both stored values; the offset goes back to 0 so later readings carry no correction.
    connect(clear_, &BorderedButton::clicked, this, [this] {
        settings_.setIsCalibrated(false);
        settings_.setSplOffsetDb(0);
    });
    connect(&settings_, &Settings::isCalibratedChanged, this, &CalibrationPanel::refresh);
    // All three controls follow the lock on the stored offset's key.
    for (QWidget* control :
         {static_cast<QWidget*>(field_), static_cast<QWidget*>(calibrate_), static_cast<QWidget*>(clear_)})
        SchoolLock::apply(control, settings_, SettingsTable::splOffsetDb.key);
    connect(&settings_, &Settings::splOffsetDbChanged, this, &CalibrationPanel::refresh);
    connect(&settings_, &Settings::weightingChanged, this, &CalibrationPanel::refresh);
    connect(&monitor_, &AudioMonitor::statusChanged, this, &CalibrationPanel::refresh);
    // Without a watchdog there is no such signal, and refresh treats the calibration as never
    // uncertain.
    if (watchdog_) connect(watchdog_, &CalibrationWatchdog::changed, this, &CalibrationPanel::refresh);
    refresh();
}

// Creates the steps block and sets the members refresh writes to: heard_, field_, calibrate_,
// weightingNote_, refusal_ and the warning row.
QWidget* CalibrationPanel::makeSteps() {
    steps_ = new QWidget;
    auto* column = new QVBoxLayout(steps_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    const char* texts[] = {
        "Put the microphone where it will live for the class, and turn HushNow on.",
        "Get a reference reading. A sound level meter is ideal. The free NIOSH Sound Level Meter app for iPhone is a "
        "genuine, validated alternative. If the studio has an acoustic calibrator, that is better than either.",
        "Hold the room at a steady level for a few seconds. People talking works. Pink noise over the PA is steadier "
        "and more accurate.",
        "Type what the reference reads and press Calibrate.",
    };
    int number = 1;
    for (const char* text : texts) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new StepBadge(number++), 0, Qt::AlignTop);
        row->addWidget(wrapping(new TextLabel(QString::fromUtf8(text), TextStyle::caption)), 1);
        column->addLayout(row);
    }

    auto* measuring = new QHBoxLayout;
    measuring->setSpacing(10);
    auto* hears = new QVBoxLayout;
    hears->setSpacing(1);
    hears->addWidget(new TextLabel(QStringLiteral("HushNow hears"), TextStyle::caption2, ThemeColor::secondary));
    heard_ = new TextLabel({}, TextStyle::body);
    heard_->setMonospaced(TextStyle::body);
    hears->addWidget(heard_);
    measuring->addLayout(hears);
    measuring->addStretch(1);
    measuring->addWidget(new TextLabel(QStringLiteral("reference reads"), TextStyle::caption2, ThemeColor::secondary));
    // The starting text lies inside the accepted reference range, so Calibrate can enable as soon
    // as the level is usable.
    field_ = new QLineEdit(QStringLiteral("70"));
    field_->setAlignment(Qt::AlignRight);
    field_->setFixedWidth(56);
    field_->setAccessibleName(QStringLiteral("Reference level in dB SPL"));
    fitForTouch(field_);
    measuring->addWidget(field_);
    measuring->addWidget(new TextLabel(QStringLiteral("dB SPL"), TextStyle::caption2, ThemeColor::secondary));
    calibrate_ = new BorderedButton(QStringLiteral("Calibrate"));
    measuring->addWidget(calibrate_);
    column->addLayout(measuring);

    weightingNote_ = wrapping(new TextLabel({}, TextStyle::caption2, ThemeColor::tertiary));
    column->addWidget(weightingNote_);

    refusal_ = new TextLabel({}, TextStyle::caption);
    column->addWidget(symbolLine(QStringLiteral("exclamationmark.triangle"), refusal_, ThemeColor::red));
    // Hidden until refresh finds a refusal to show.
    refusal_->parentWidget()->hide();

    warningText_ = new TextLabel({}, TextStyle::caption);
    // The whole row is kept so refresh can hide the symbol and the text together.
    warning_ = symbolLine(QStringLiteral("exclamationmark.triangle"), warningText_, ThemeColor::orange);
    column->addWidget(warning_);
    return steps_;
}

// Creates the calibrated block, which carries the uncertainty row, the offset and weighting lines
// and the Clear button.
QWidget* CalibrationPanel::makeCalibrated() {
    calibrated_ = new QWidget;
    auto* column = new QVBoxLayout(calibrated_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* title = new TextLabel(QStringLiteral("Calibrated"));
    column->addWidget(symbolLine(QStringLiteral("checkmark.seal.fill"), title, ThemeColor::green, TextStyle::callout));
    title->setStyle(TextStyle::callout, QFont::Medium);

    uncertainText_ = new TextLabel({}, TextStyle::caption);
    uncertain_ = symbolLine(QStringLiteral("exclamationmark.triangle"), uncertainText_, ThemeColor::orange);
    column->addWidget(uncertain_);

    offsetLine_ = wrapping(new TextLabel({}, TextStyle::caption, ThemeColor::secondary));
    column->addWidget(offsetLine_);
    takenWith_ = wrapping(new TextLabel({}, TextStyle::caption, ThemeColor::secondary));
    column->addWidget(takenWith_);
    column->addWidget(wrapping(new TextLabel(
        QStringLiteral("Check it by making the room louder. The reference meter and this number should move together. "
                       "They will not agree perfectly away from the level you calibrated at, because this is a "
                       "single point correction."),
        TextStyle::caption, ThemeColor::tertiary)));
    column->addWidget(wrapping(
        new TextLabel(QStringLiteral("Recalibrate whenever you change the microphone, move it, or touch the input "
                                     "volume or the preamp gain. Nothing else invalidates it."),
                      TextStyle::caption, ThemeColor::tertiary)));
    clear_ = new BorderedButton(QStringLiteral("Clear calibration"));
    column->addWidget(clear_, 0, Qt::AlignLeft);
    return calibrated_;
}

// The checks run in order and the first match wins: a calibrated panel ignores status and level,
// and a stopped monitor ignores the level. Both bounds exclude ready, so -70 gives tooQuiet, -3
// gives clipping and -40 gives ready.
CalibrationPanel::State CalibrationPanel::state(const MonitorStatus& status, double levelDb, bool isCalibrated) {
    if (isCalibrated) return State::calibrated;
    if (!status.isRunning()) return State::notListening;
    if (levelDb <= quietestDb) return State::tooQuiet;
    if (levelDb >= loudestDb) return State::clipping;
    return State::ready;
}

// Ready and calibrated fall through to an empty string, which refresh uses to hide the warning
// row.
QString CalibrationPanel::warning(State state) {
    switch (state) {
        case State::notListening:
            return QStringLiteral("Not listening. Turn HushNow on first.");
        case State::tooQuiet:
            return QStringLiteral(
                "Too quiet to calibrate against. Get the room going, or raise the input volume or the preamp gain.");
        case State::clipping:
            return QStringLiteral("Close to clipping. Lower the input volume or the preamp gain before calibrating.");
        case State::ready:
        case State::calibrated:
            break;
    }
    return {};
}

double CalibrationPanel::levelDb() const { return monitor_.snapshot().rawEnvelopeDb; }

CalibrationPanel::State CalibrationPanel::state() const {
    return state(monitor_.status(), levelDb(), settings_.isCalibrated());
}

// Example: a reference of 70 against a level of -42.5 dBFS stores an offset of 112.5. Only the
// checks below run here; the button and the Return key also require the ready state.
void CalibrationPanel::calibrateNow() {
    const std::optional<double> reference = CalibrationReference::read(field_->text()).levelDb;
    if (!reference) return;
    // Read at the press: the room may have gone quiet since the last redraw.
    const double level = levelDb();
    // At or below collapsedDb the press is ignored, even if the panel last showed ready.
    if (level <= collapsedDb) return;
    // The offset is stored before the flag, so when the flag's change signal redraws the
    // calibrated block it already shows the new offset.
    settings_.setSplOffsetDb(*reference - level);
    settings_.setIsCalibrated(true);
}

void CalibrationPanel::refresh() {
    const State now = state();
    const bool isCalibrated = now == State::calibrated;
    const double level = levelDb();
    // Exactly one of the two blocks is shown, and the reference table only with the calibrated
    // one.
    steps_->setVisible(!isCalibrated);
    calibrated_->setVisible(isCalibrated);
    referenceGroup_->setVisible(isCalibrated);

    const QString weighting = weightingText(settings_.weighting());
    if (!isCalibrated) {
        // One decimal: a level of -42.46 reads "-42.5 dBFS".
        heard_->setText(level <= silentDb ? QStringLiteral("--") : QString::asprintf("%.1f dBFS", level));
        weightingNote_->setText("Measured " + weighting +
                                ", before any band filter or trained profile, so changing the detection circuit "
                                "later keeps the calibration.");
        // The field is parsed again on each redraw; a refusal appears only for a number outside
        // the accepted range, not for text that is not a number.
        const CalibrationReference reference = CalibrationReference::read(field_->text());
        refusal_->setText(reference.refusal);
        refusal_->parentWidget()->setVisible(!reference.refusal.isEmpty());
        // Both are needed: a ready level and a usable reference.
        calibrate_->setEnabled(now == State::ready && reference.levelDb.has_value());
        const QString text = warning(now);
        warningText_->setText(text);
        warning_->setVisible(!text.isEmpty());
        return;
    }

    const double offset = settings_.splOffsetDb();
    // With an offset of 112.5 and a level of -42.5 this reads "70 dB SPL", rounded to whole
    // decibels; the offset line below prints the offset signed, as "+112.5".
    const QString room = level <= silentDb ? QStringLiteral("--") : QString::asprintf("%.0f dB SPL", level + offset);
    offsetLine_->setText(QString::asprintf("An offset of %+.1f dB is being added to every reading. ", offset) +
                         "HushNow is showing the room as " + room + " right now.");
    takenWith_->setText("The room is measured " + weighting + ", before any band filter or trained profile.");
    // With no watchdog the row stays hidden and no reason is asked for.
    const bool uncertain = watchdog_ && watchdog_->isUncertain();
    uncertainText_->setText(uncertain ? watchdog_->reason() : QString());
    uncertain_->setVisible(uncertain);
}

}  // namespace hushnow
