/*
 * Runs the panel for recording a new sound. The constructor builds a hint row, a name field with
 * Start, Stop and Cancel, a live-band area and a learned-curve area. It connects the buttons, name
 * edits and the monitor's and trainer's change signals to their handlers. refresh rebuilds every
 * visible part from the monitor's running status, the trainer's state, the name field, the message
 * text and lastTrained_, so it may be called at any time. tick, start, finish and cancel each act
 * on the trainer first and then refresh.
 */
#include "app/ui/train/RecorderBlock.h"

#include "app/audio/AudioMonitor.h"
#include "app/platform/PlatformTexts.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/controls/SymbolLabel.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/style/Theme.h"
#include "app/ui/train/BandCurveView.h"
#include "app/ui/style/TouchTarget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace hushnow {

const QString RecorderBlock::learningRoomText =
    QStringLiteral("Learning the quiet room. Give it a few seconds, then record.");
const QString RecorderBlock::recordingText = QStringLiteral("Recording. Make the sound now.");
const QString RecorderBlock::aimText = QStringLiteral(
    "Aim for three to six seconds of the real thing, at the volume it actually happens. The "
    "recording is kept with the profile until you delete it.");
const QString RecorderBlock::nothingLearnedText = QStringLiteral(
    "That recording never got meaningfully louder than the room, so there was nothing to learn. "
    "Record for longer, or closer to the sound.");

namespace {

// Builds an unparented column with no margins; the widget gets its parent when the caller's layout
// adds it.
QWidget* stack(std::initializer_list<QWidget*> children, int spacing) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* c : children) l->addWidget(c);
    return w;
}

// Plain text shows names such as the learned profile's exactly as typed rather than as markup, and
// wrapping lets the longer sentences break across lines.
TextLabel* wrapping(TextLabel* label) {
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// Stop is built reading "Stop  0.0 s"; refresh rewrites its title on every pass while recording.
RecorderBlock::RecorderBlock(Settings& settings, AudioMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      hintRow_(new QWidget),
      hintSymbol_(new SymbolLabel(QStringLiteral("hourglass"), TextStyle::callout, ThemeColor::secondary)),
      hint_(wrapping(new TextLabel({}, TextStyle::callout, ThemeColor::secondary))),
      name_(new QLineEdit),
      start_(new BorderedButton(QStringLiteral("Start recording"), QStringLiteral("record.circle"))),
      stop_(new BorderedButton(stopTitle(0), QStringLiteral("stop.circle.fill"))),
      cancel_(new BorderedButton(QStringLiteral("Cancel"))),
      liveCurve_(new BandCurveView),
      learnedTitle_(wrapping(new TextLabel({}, TextStyle::callout))),
      learnedCurve_(new BandCurveView),
      learnedStrongest_(new TextLabel({}, TextStyle::caption2, ThemeColor::tertiary)),
      message_(wrapping(new TextLabel({}, TextStyle::callout, ThemeColor::orange))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* hintLayout = new QHBoxLayout(hintRow_);
    hintLayout->setContentsMargins(0, 0, 0, 0);
    hintLayout->setSpacing(6);
    hintLayout->addWidget(hintSymbol_, 0, Qt::AlignTop);
    hintLayout->addWidget(hint_, 1);
    column->addWidget(hintRow_);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    name_->setPlaceholderText(QStringLiteral("Name this sound, for example Laughter"));
    name_->setAccessibleName(QStringLiteral("Name of the new sound"));
    name_->setClearButtonEnabled(false);
    stop_->setDestructive(true);
    fitForTouch(name_);
    controls->addWidget(name_, 1);
    controls->addWidget(start_);
    controls->addWidget(stop_);
    controls->addWidget(cancel_);
    column->addLayout(controls);

    auto* recordingTitle = new TextLabel(recordingText, TextStyle::callout, ThemeColor::red);
    recordingTitle->setStyle(TextStyle::callout, QFont::Medium);
    // Both curves share curveHeight, so the learned curve appears at the same size as the live one
    // it replaces.
    liveCurve_->setCurveHeight(curveHeight);
    recordingArea_ = stack(
        {recordingTitle, liveCurve_, wrapping(new TextLabel(aimText, TextStyle::caption2, ThemeColor::tertiary))}, 6);
    column->addWidget(recordingArea_);

    learnedTitle_->setStyle(TextStyle::callout, QFont::Medium);
    learnedCurve_->setCurveHeight(curveHeight);
    learnedArea_ = stack({learnedTitle_, learnedCurve_, learnedStrongest_}, 6);
    column->addWidget(learnedArea_);
    column->addWidget(message_);

    // Each keystroke refreshes, so Start turns on as soon as the name holds anything besides
    // blanks.
    connect(name_, &QLineEdit::textChanged, this, &RecorderBlock::refresh);
    connect(start_, &BorderedButton::clicked, this, &RecorderBlock::start);
    // The training permission is checked only here, at construction, and only then is SchoolLock
    // applied to Start.
    if (!settings_.allowTraining()) SchoolLock::apply(start_, settings_, SettingsTable::allowTraining.key);
    connect(stop_, &BorderedButton::clicked, this, &RecorderBlock::finish);
    connect(cancel_, &BorderedButton::clicked, this, &RecorderBlock::cancel);
    // Status and training changes refresh the block, so it also follows training started or
    // stopped outside it.
    connect(&monitor_, &AudioMonitor::statusChanged, this, &RecorderBlock::refresh);
    connect(&monitor_.trainer(), &ProfileTrainer::isTrainingChanged, this, &RecorderBlock::refresh);
    // The first refresh sets every part's visibility before the block is used.
    refresh();
}

// Only spaces and tabs are stripped, from both ends: " \tLaughter " gives "Laughter", and "   "
// gives an empty string once first meets last.
QString RecorderBlock::withoutBlanks(const QString& typed) {
    qsizetype first = 0, last = typed.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(typed[first])) ++first;
    while (last > first && blank(typed[last - 1])) --last;
    return typed.mid(first, last - first);
}

QString RecorderBlock::notListeningText() {
    // Home's switch is always there; the shortcut is named only where it works
    // from any program, as Home's status line names it.
    const QString shortcut = PlatformTexts::advertisedShortcut();
    // With no advertised shortcut the sentence names only the Home switch, with no "or" clause.
    if (shortcut.isEmpty())
        return QStringLiteral("Start listening first (the switch on the Home tab). Training needs live audio.");
    return QStringLiteral("Start listening first (the switch on the Home tab, or %1). Training needs live audio.")
        .arg(shortcut);
}

std::string RecorderBlock::recordingName(const QString& typed) {
    const QString trimmed = withoutBlanks(typed);
    // "  Dog\t" gives "Dog"; a blank name gives "Untitled", though Start stays disabled for blank
    // names.
    return trimmed.isEmpty() ? std::string("Untitled") : trimmed.toStdString();
}

// Two spaces and one decimal: 3.27 seconds shows as "Stop  3.3 s".
QString RecorderBlock::stopTitle(double seconds) { return QString::asprintf("Stop  %.1f s", seconds); }

std::vector<float> RecorderBlock::normalisedBands(const std::vector<double>& bands) {
    // The negated test also catches an empty list, all zeros, a negative maximum and NaN. Bands
    // {2, 4, 1} scale to {0.5, 1, 0.25}; the fallback is always 32 long, whatever the input size.
    const double largest = bands.empty() ? 0 : *std::max_element(bands.begin(), bands.end());
    if (!(largest > 0)) return std::vector<float>(32, 0.0f);
    std::vector<float> out;
    out.reserve(bands.size());
    for (double b : bands) out.push_back(static_cast<float>(b / largest));
    return out;
}

// The trainer observes first so that the refresh shows this tick's result.
void RecorderBlock::tick() {
    monitor_.trainer().observeForTraining();
    refresh();
}

void RecorderBlock::refresh() {
    const bool running = monitor_.status().isRunning();
    const bool recording = monitor_.trainer().isTraining();

    // Three cases in order: the monitor stopped gives an orange warning; running, not recording
    // and at most 30 background frames gives the hourglass learning hint (30 still learning, 31
    // not); otherwise no hint.
    if (!running) {
        hintSymbol_->setSymbolName(QStringLiteral("exclamationmark.triangle"));
        hintSymbol_->setColorRole(ThemeColor::orange);
        hint_->setText(notListeningText());
        hint_->setColorRole(ThemeColor::orange);
    } else if (!recording && monitor_.trainer().backgroundCount() <= roomLearningFrames) {
        hintSymbol_->setSymbolName(QStringLiteral("hourglass"));
        hintSymbol_->setColorRole(ThemeColor::secondary);
        hint_->setText(learningRoomText);
        hint_->setColorRole(ThemeColor::secondary);
    } else {
        hint_->clear();
    }
    // The row is hidden exactly when the hint is empty, which happens only in the third case.
    hintRow_->setVisible(!hint_->text().isEmpty());

    name_->setEnabled(!recording);
    start_->setVisible(!recording);
    // Start needs both a running monitor and a name that is not just blanks.
    start_->setEnabled(running && !withoutBlanks(name_->text()).isEmpty());
    stop_->setVisible(recording);
    cancel_->setVisible(recording);
    // The live title and curve are only updated while recording; otherwise their area is hidden.
    if (recording) {
        stop_->setText(stopTitle(monitor_.trainer().trainingSeconds()));
        liveCurve_->setWeights(normalisedBands(monitor_.trainer().trainingBands()));
        liveCurve_->setHighlight(Theme::color(ThemeColor::red, this));
    }
    recordingArea_->setVisible(recording);

    // A new recording hides the learned area but keeps lastTrained_ until finish replaces or
    // clears it.
    const bool learned = !recording && lastTrained_.has_value();
    if (learned) {
        learnedTitle_->setText("Learned curve for " + QString::fromStdString(lastTrained_->name));
        learnedCurve_->setWeights(lastTrained_->displayWeights());
        learnedCurve_->setHighlight(Theme::color(ThemeColor::accent, this));
        learnedStrongest_->setText("Strongest around " + QString::fromStdString(lastTrained_->dominantBandLabel()) +
                                   ".");
    }
    learnedArea_->setVisible(learned);
    // The message row appears only when setMessage left text in it.
    message_->setVisible(!message_->text().isEmpty());
}

// Return stops a recording, or starts one only while Start is enabled, so it does nothing when not
// listening or when the name is blank.
void RecorderBlock::triggerDefaultAction() {
    if (monitor_.trainer().isTraining())
        finish();
    else if (start_->isEnabled())
        start();
}

// A null focus never owns Return.
bool RecorderBlock::ownsReturn(const QWidget* focus) const { return focus && focus == name_; }

void RecorderBlock::start() {
    setMessage(std::nullopt);
    // The name field is disabled while recording: a Return that started from
    // it (or Start) stops from Stop.
    const QWidget* focus = window()->focusWidget();
    // Focus is read before refresh disables the name field.
    const bool hadFocus = focus && isAncestorOf(focus);
    monitor_.trainer().startTraining();
    refresh();
    // Stop is visible here only if the trainer reported training after startTraining.
    if (hadFocus && stop_->isVisible()) stop_->setFocus(Qt::OtherFocusReason);
}

void RecorderBlock::finish() {
    // Does nothing when not recording, so a late Return or click cannot finish twice.
    if (!monitor_.trainer().isTraining()) return;
    std::optional<TrainedProfile> profile = monitor_.trainer().finishTraining(recordingName(name_->text()));
    // An empty result drops the previous learned profile, so its curve is not shown beside the
    // failure message.
    if (!profile) {
        lastTrained_.reset();
        setMessage(nothingLearnedText);
    } else {
        lastTrained_ = std::move(profile);
        // Clearing the name refreshes through textChanged and disables Start until a new name is
        // typed.
        name_->clear();
        setMessage(std::nullopt);
        // Detection listens for the trained profiles at once.
        settings_.setDetectionFilterMode(DetectionFilterMode::trained);
    }
    refresh();
}

// lastTrained_ is untouched, so the previously learned curve shows again after the refresh.
void RecorderBlock::cancel() {
    monitor_.trainer().cancelTraining();
    refresh();
}

// setMessage does not refresh; each caller refreshes afterwards, and that pass hides an empty
// message.
void RecorderBlock::setMessage(std::optional<QString> message) { message_->setText(message.value_or(QString())); }

// Reads the row's hidden flag as refresh last set it, so a hidden hint reports as empty.
QString RecorderBlock::hint() const { return hintRow_->isHidden() ? QString() : hint_->text(); }

QString RecorderBlock::hintSymbol() const { return hintRow_->isHidden() ? QString() : hintSymbol_->symbolName(); }

QString RecorderBlock::message() const { return message_->text(); }

}  // namespace hushnow
