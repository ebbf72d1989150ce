/*
 * A card for one trained profile: an enable switch, the name (a label, or an edit field when
 * expanded), a detail line, the band curve, icon buttons for expand, play and delete, an expanded
 * section and a hidden strip confirming deletion. Expanding, renaming, playing and deleting are
 * left to the owner through signals, and the owner answers by calling setProfile, setExpanded or
 * setPlaying. Each of these ends in showButtons, so icons, tooltips and visibility follow
 * expanded_, playing_ and hasRecording_. Deleting takes two steps: the trash button opens the
 * strip and only its Delete button emits deleteConfirmed.
 */
#include "app/ui/train/ProfileRow.h"

#include "app/ui/controls/FocusedButton.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/Divider.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/style/Symbols.h"
#include "app/ui/style/Theme.h"
#include "app/ui/train/BandCurveView.h"
#include "app/ui/style/TouchTarget.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hushnow {

const QString ProfileRow::explanationText = QStringLiteral(
    "Each bar is how much that band counts toward this profile's score. Bands where the sound was no louder than the "
    "room contribute nothing, which is what makes a profile selective rather than merely sensitive.");
const QString ProfileRow::noRecordingText = QStringLiteral(
    "No recording stored for this profile. Profiles trained before recordings were added do not have one; retrain it "
    "to get audio.");

namespace {

constexpr int padding = 10;
constexpr double cornerRadius = 8;

// A flat icon button with a pointing-hand cursor and a touch-sized target; its icon is set later
// through setSymbol.
QToolButton* iconButton(const QString& accessibleName) {
    auto* b = new QToolButton;
    b->setAutoRaise(true);
    b->setIconSize(QSize(16, 16));
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(accessibleName);
    fitForTouch(b);
    return b;
}

void setSymbol(QToolButton* button, const QString& symbol) {
    button->setIcon(Symbols::icon(symbol, Theme::color(ThemeColor::secondary, button), 16));
    button->setProperty("symbolName", symbol);
}

// Returns the same label so it can wrap a new label inside the member initialisers.
TextLabel* wrapping(TextLabel* label) {
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The time point is turned into milliseconds since the epoch, read as local time and written as
// day, short month and year plus the locale's short time.
QString trainedWhen(std::chrono::system_clock::time_point at) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + ", " +
           locale.toString(local.time(), QLocale::ShortFormat);
}

}  // namespace

ProfileRow::ProfileRow(const TrainedProfile& profile, QWidget* parent)
    : QWidget(parent),
      profile_(profile),
      switch_(new ToggleSwitch),
      nameLabel_(new TextLabel({}, TextStyle::callout)),
      nameField_(new QLineEdit),
      detail_(new TextLabel({}, TextStyle::caption2, ThemeColor::secondary)),
      curve_(new BandCurveView),
      expand_(iconButton(QStringLiteral("Expand"))),
      play_(iconButton(QStringLiteral("Play the recording"))),
      delete_(iconButton(QStringLiteral("Delete"))),
      expandedDetail_(new QWidget),
      noRecording_(wrapping(new TextLabel(noRecordingText, TextStyle::caption2, ThemeColor::tertiary))),
      rename_(new BorderedButton(QStringLiteral("Rename"))),
      confirmStrip_(new QWidget),
      question_(wrapping(new TextLabel({}, TextStyle::callout))),
      confirmDelete_(new BorderedButton(QStringLiteral("Delete"), QStringLiteral("trash"))),
      keep_(new BorderedButton(QStringLiteral("Keep"))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    switch_->setAccessibleName(QStringLiteral("Use this profile for detection"));
    top->addWidget(switch_, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    nameLabel_->setStyle(TextStyle::callout, QFont::Medium);
    nameLabel_->setTextFormat(Qt::PlainText);
    nameField_->setPlaceholderText(QStringLiteral("Name"));
    nameField_->setAccessibleName(QStringLiteral("Name"));
    middle->addWidget(nameLabel_);
    fitForTouch(nameField_);
    middle->addWidget(nameField_);
    middle->addWidget(detail_);
    middle->addWidget(curve_);
    top->addLayout(middle, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(expand_, 0, Qt::AlignHCenter);
    buttons->addWidget(play_, 0, Qt::AlignHCenter);
    buttons->addWidget(delete_, 0, Qt::AlignHCenter);
    buttons->addStretch(1);
    top->addLayout(buttons);
    column->addLayout(top);

    auto* detail = new QVBoxLayout(expandedDetail_);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(8);
    detail->addWidget(new Divider);
    detail->addWidget(wrapping(new TextLabel(explanationText, TextStyle::caption, ThemeColor::secondary)));
    detail->addWidget(noRecording_);
    auto* renameRow = new QHBoxLayout;
    renameRow->addWidget(rename_);
    renameRow->addStretch(1);
    detail->addLayout(renameRow);
    column->addWidget(expandedDetail_);

    auto* confirm = new QHBoxLayout(confirmStrip_);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(10);
    confirmDelete_->setDestructive(true);
    confirm->addWidget(question_, 1);
    confirm->addWidget(keep_);
    confirm->addWidget(confirmDelete_);
    column->addWidget(confirmStrip_);
    // Hidden until askToDelete(true) opens it.
    confirmStrip_->hide();

    setSymbol(delete_, QStringLiteral("trash"));
    delete_->setToolTip(QStringLiteral("Delete"));

    connect(switch_, &ToggleSwitch::clicked, this, &ProfileRow::enabledToggled);
    connect(nameField_, &QLineEdit::textEdited, this, &ProfileRow::editedNameChanged);
    connect(nameField_, &QLineEdit::returnPressed, this, &ProfileRow::renameRequested);
    connect(rename_, &BorderedButton::clicked, this, &ProfileRow::renameRequested);
    // The button only asks; expanded_ changes when the owner calls setExpanded.
    connect(expand_, &QToolButton::clicked, this, [this] {
        if (expanded_)
            emit collapseRequested();
        else
            emit expandRequested();
    });
    connect(play_, &QToolButton::clicked, this, &ProfileRow::playRequested);
    connect(delete_, &QToolButton::clicked, this, [this] { askToDelete(true); });
    connect(keep_, &BorderedButton::clicked, this, [this] { askToDelete(false); });
    // The strip is closed before deleteConfirmed, so the row is back to normal if the owner keeps
    // it.
    connect(confirmDelete_, &BorderedButton::clicked, this, [this] {
        askToDelete(false);
        emit deleteConfirmed();
    });

    // A new row assumes no recording until the owner says otherwise; setExpanded(false, {}) sets
    // the collapsed visibility, and the empty name is not used while collapsed.
    setProfile(profile, false);
    setExpanded(false, {});
}

void ProfileRow::setProfile(const TrainedProfile& profile, bool hasRecording) {
    profile_ = profile;
    // Set before deleteQuestion and showButtons, which both read it.
    hasRecording_ = hasRecording;
    const QString name = QString::fromStdString(profile.name);
    nameLabel_->setText(name);
    setAccessibleName(name);
    switch_->setChecked(profile.isEnabled);
    detail_->setText(detailText());
    curve_->setWeights(profile.displayWeights());
    // The curve's colour follows whether the profile is enabled.
    curve_->setHighlight(Theme::color(profile.isEnabled ? ThemeColor::accent : ThemeColor::secondary, this));
    question_->setText(deleteQuestion());
    showButtons();
}

void ProfileRow::setExpanded(bool expanded, const QString& editedName) {
    expanded_ = expanded;
    // The field is rewritten only when the text differs, so repeating the same name during editing
    // leaves the user's cursor where it is.
    if (expanded && nameField_->text() != editedName) nameField_->setText(editedName);
    nameLabel_->setVisible(!expanded);
    nameField_->setVisible(expanded);
    // The curve is drawn larger while expanded.
    curve_->setCurveHeight(expanded ? expandedCurveHeight : collapsedCurveHeight);
    expandedDetail_->setVisible(expanded);
    showButtons();
}

void ProfileRow::setPlaying(bool playing) {
    playing_ = playing;
    showButtons();
}

void ProfileRow::showButtons() {
    setSymbol(expand_, expanded_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    expand_->setToolTip(expanded_ ? QStringLiteral("Collapse")
                                  : QStringLiteral("Rename, play the recording, and see the curve full size"));
    expand_->setAccessibleName(expanded_ ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    // With no recording, play is hidden and the note in the expanded section is shown instead.
    play_->setVisible(hasRecording_);
    setSymbol(play_, playing_ ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"));
    play_->setToolTip(playing_ ? QStringLiteral("Stop") : QStringLiteral("Play the recording"));
    noRecording_->setVisible(!hasRecording_);
}

void ProfileRow::askToDelete(bool asking) {
    confirmStrip_->setVisible(asking);
    // The trash button is disabled while asking so it cannot reopen the strip; focus goes to Keep,
    // so Return, which clicks the focused button, keeps the profile.
    delete_->setEnabled(!asking);
    if (asking) keep_->setFocus();
}

// isHidden reads the strip's own hidden state, so the answer holds even while the row itself is
// not shown.
bool ProfileRow::isAskingToDelete() const { return !confirmStrip_->isHidden(); }

QString ProfileRow::detailText() const {
    return "Strongest around " + QString::fromStdString(profile_.dominantBandLabel()) + "  \u00b7  trained " +
           trainedWhen(profile_.createdAt);
}

QString ProfileRow::deleteQuestion() const {
    const QString name = QString::fromStdString(profile_.name);
    // Example: for a profile named Fan with a recording, this reads Delete “Fan” and its
    // recording?
    return QStringLiteral("Delete \u201c%1\u201d%2?").arg(name, hasRecording_ ? " and its recording" : "");
}

void ProfileRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    p.fillPath(card, Theme::color(ThemeColor::primary, palette(), 0.04));
}

void ProfileRow::keyPressEvent(QKeyEvent* event) {
    // Return presses the row's focused button; in the rename field it renames
    // and must not also start a recording.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the event keeps the key from reaching the parent widgets.
        FocusedButton::click(this);
        event->accept();
        return;
    }
    // Escape closes the confirmation only while it is open; otherwise the key goes to the base
    // class.
    if (event->key() == Qt::Key_Escape && isAskingToDelete()) {
        askToDelete(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace hushnow
