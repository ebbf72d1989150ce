/*
 * One row of the live match: a fixed-width name, a stretch where the bar is painted, and a
 * fixed-width score in dB. setMatch refreshes the labels and accessibility text on every call but
 * repaints the bar only when its fraction or the enabled state changes. barRect derives the bar's
 * place from nameWidth, scoreWidth and spacing, which relies on the layout's zero margins and this
 * same spacing.
 */
#include "app/ui/train/MatchRow.h"

#include "app/ui/controls/TextLabel.h"
#include "app/ui/style/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace hushnow {
namespace {

constexpr double barHeight = 8;
constexpr double spacing = 8;

}  // namespace

MatchRow::MatchRow(QWidget* parent)
    : QWidget(parent),
      name_(new TextLabel({}, TextStyle::caption)),
      score_(new TextLabel({}, TextStyle::caption2, ThemeColor::secondary)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The same spacing is used by barRect, so the painted bar fills exactly the gap the stretch
    // leaves.
    row->setSpacing(static_cast<int>(spacing));
    name_->setFixedWidth(nameWidth);
    name_->setTextFormat(Qt::PlainText);
    score_->setMonospaced(TextStyle::caption2);
    score_->setFixedWidth(scoreWidth);
    score_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(name_);
    row->addStretch(1);  // the bar is painted here
    row->addWidget(score_);
    // Taller than the 8 px bar, which paintEvent centres vertically.
    setMinimumHeight(16);
}

// Example: -40 dB gives 30 / 60 = 0.5; -70 or below gives 0 and -10 or above gives 1.
double MatchRow::barFraction(double scoreDb) { return std::clamp((scoreDb + 70) / 60, 0.0, 1.0); }

QString MatchRow::scoreText(double scoreDb) {
    // noScore (-120) falls under the cut and shows "--"; -118.6 still prints as "-119 dB".
    return scoreDb <= -119 ? QStringLiteral("--") : QString::asprintf("%.0f dB", scoreDb);
}

void MatchRow::setMatch(const QString& name, bool enabled, double scoreDb) {
    // The name is elided to its column; the whole of it is in the tooltip.
    const QString elided = name_->fontMetrics().elidedText(name, Qt::ElideRight, nameWidth);
    name_->setText(elided);
    // The tooltip is cleared when the name fits, so it appears only for cut names.
    name_->setToolTip(elided == name ? QString() : name);
    name_->setColorRole(enabled ? ThemeColor::primary : ThemeColor::secondary);
    score_->setText(scoreText(scoreDb));
    // The full name is kept as the accessible name, which name() reads back.
    setAccessibleName(name);
    setAccessibleDescription(score_->text());
    const double fraction = barFraction(scoreDb);
    if (fraction != fraction_ || enabled != enabled_) {
        fraction_ = fraction;
        enabled_ = enabled;
        update();
    }
}

QString MatchRow::name() const { return accessibleName(); }

QString MatchRow::shownScore() const { return score_->text(); }

QRectF MatchRow::barRect() const {
    const double left = nameWidth + spacing;
    const double right = width() - scoreWidth - spacing;
    // Example: at a width of 400 the bar runs from 128 to 340, 212 wide; on narrower rows the
    // width stops at 0.
    return {left, (height() - barHeight) / 2, std::max(0.0, right - left), barHeight};
}

void MatchRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF track = barRect();
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, 2, 2);
    p.fillPath(trackPath, Theme::color(ThemeColor::primary, pal, 0.08));
    // At zero no fill is drawn, leaving only the track.
    if (fraction_ > 0) {
        QPainterPath filled;
        filled.addRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction_, track.height()), 2, 2);
        p.fillPath(filled, Theme::color(enabled_ ? ThemeColor::accent : ThemeColor::secondary, pal));
    }
}

}  // namespace hushnow
