/*
 * Builds the help line from labels in one row inside a content widget: either an info symbol with
 * the fallback text, or a bold title with its detail. Title and detail changes on the InfoHint
 * both call refresh, which swaps which pair is visible. Only a title change restarts a short
 * fade-in of the content through its opacity effect. The stretch below the content keeps it at the
 * top of a strip that is at least stripHeight tall.
 */
#include "app/ui/controls/InfoStrip.h"

#include "app/ui/controls/InfoHint.h"
#include "app/ui/controls/SymbolLabel.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/style/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace hushnow {

namespace {

constexpr int stripHeight = 34;
constexpr int fadeMs = 120;

// Wraps, but never past two lines.
void limitToTwoLines(TextLabel* label) {
    label->setWordWrap(true);
    const QFontMetrics fm(label->font());
    // Caps the label at two line spacings of its font, so longer text is cut off rather than
    // making the strip taller.
    label->setMaximumHeight(2 * fm.lineSpacing());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

}  // namespace

InfoStrip::InfoStrip(InfoHint* hint, QString fallback, QWidget* parent)
    : QWidget(parent),
      hint_(hint),
      fallback_(std::move(fallback)),
      content_(new QWidget(this)),
      title_(new TextLabel({}, TextStyle::callout)),
      detail_(new TextLabel({}, TextStyle::callout, ThemeColor::secondary)),
      symbol_(new SymbolLabel(QStringLiteral("info.circle"), TextStyle::callout)),
      fallbackLabel_(new TextLabel(fallback_, TextStyle::callout, ThemeColor::tertiary)),
      fade_(new QGraphicsOpacityEffect(content_)),
      fadeAnimation_(new QPropertyAnimation(fade_, "opacity", this)) {
    setMinimumHeight(stripHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    title_->setStyle(TextStyle::callout, QFont::DemiBold);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The title never grows past its text, while the detail and fallback labels, with stretch 1,
    // take the remaining width.
    title_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    limitToTwoLines(detail_);
    limitToTwoLines(fallbackLabel_);
    detail_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    fallbackLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(symbol_, 0, Qt::AlignTop);
    row->addWidget(title_, 0, Qt::AlignTop);
    row->addWidget(fallbackLabel_, 1, Qt::AlignTop);
    row->addWidget(detail_, 1, Qt::AlignTop);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content_, 0, Qt::AlignTop);
    outer->addStretch(1);

    // Opacity starts full, so the strip is visible before any fade has run.
    fade_->setOpacity(1);
    content_->setGraphicsEffect(fade_);
    fadeAnimation_->setDuration(fadeMs);
    fadeAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    fadeAnimation_->setStartValue(0.0);
    fadeAnimation_->setEndValue(1.0);

    if (hint_) {
        // Only a new title fades in; a change to the detail alone updates the text in place.
        connect(hint_, &InfoHint::titleChanged, this, [this] { refresh(true); });
        connect(hint_, &InfoHint::detailChanged, this, [this] { refresh(false); });
    }
    // Shows the fallback or the current hint at once, without a fade.
    refresh(false);
}

// A hint shows only when both title and detail are present; with no hint object, or with either
// text absent, the fallback shows.
bool InfoStrip::showsHint() const { return hint_ && hint_->title() && hint_->detail(); }

QString InfoStrip::shownTitle() const { return showsHint() ? *hint_->title() : QString(); }

QString InfoStrip::shownDetail() const { return showsHint() ? *hint_->detail() : fallback_; }

void InfoStrip::refresh(bool animate) {
    const bool hinted = showsHint();
    title_->setVisible(hinted);
    detail_->setVisible(hinted);
    symbol_->setVisible(!hinted);
    fallbackLabel_->setVisible(!hinted);
    if (hinted) {
        title_->setText(*hint_->title());
        detail_->setText(*hint_->detail());
    }
    // Stopping first restarts the fade from zero even while one is running, for example when the
    // pointer moves quickly between two controls.
    if (animate) {
        fadeAnimation_->stop();
        fadeAnimation_->start();
    }
}

}  // namespace hushnow
