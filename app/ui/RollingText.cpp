/*
 * Shows text that rolls each changed character vertically when the text changes. setText records
 * the old and new strings and a direction, and a property animation drives progress from 0 to 1.
 * paintEvent draws the settled text, or mid-roll each character in its own cell, sliding and
 * fading. Characters are matched from the right end, so the digits of numbers of different lengths
 * line up by place.
 */
#include "app/ui/RollingText.h"

#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace hushnow {

namespace {

// Finds the first signed decimal in the text: "-3.5 dB" gives -3.5. There is none when the text
// has no digits.
std::optional<double> firstNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("[-+]?\\d+(?:\\.\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = m.captured(0).toDouble(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

}  // namespace

RollingText::RollingText(QWidget* parent)
    : QWidget(parent), animation_(new QPropertyAnimation(this, "progress", this)) {
    animation_->setDuration(rollMs);
    // Quick at first, so a readout that changes at every refresh still shows
    // most of each new digit before the next one comes.
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::vector<bool> RollingText::changedCells(const QString& from, const QString& to) {
    // The strings are aligned at their right ends: index i in `to` pairs with i + offset in
    // `from`. For "45" to "48", the 4 stays and the 8 rolls. For "98" to "102", the 1 has no
    // partner and both other digits roll.
    std::vector<bool> changed(static_cast<std::size_t>(to.size()), true);
    const qsizetype offset = from.size() - to.size();
    for (qsizetype i = 0; i < to.size(); ++i) {
        const qsizetype j = i + offset;
        if (j >= 0 && from.at(j) == to.at(i)) changed[static_cast<std::size_t>(i)] = false;
    }
    // A sign both numbers start with stays where it is, though the digits
    // after it grew or shrank by one.
    auto signedNumber = [](const QString& t) { return t.size() > 1 && (t[0] == u'-' || t[0] == u'+') && t[1].isDigit(); };
    // Take "-9" to "-10": right alignment pairs the minus of "-10" with nothing, so without this
    // step the sign would roll too.
    if (signedNumber(to) && signedNumber(from) && from.front() == to.front()) changed.front() = false;
    return changed;
}

bool RollingText::rollsUp(const QString& from, const QString& to) {
    const auto a = firstNumber(from), b = firstNumber(to);
    // Rolls up when either side has no number and when the value holds or grows. "3" to "5" rolls
    // up, and "5" to "3" rolls down.
    if (!a || !b) return true;
    return *b >= *a;
}

void RollingText::setText(const QString& text) {
    // The same text does nothing, so repeated calls do not restart a roll.
    if (text == to_) return;
    const bool sizeChanges = text.size() != to_.size();
    animation_->stop();
    from_ = to_;
    to_ = text;
    up_ = rollsUp(from_, to_);
    // A hidden widget, or the first text after an empty one, skips the roll and shows the new text
    // at once.
    if (isVisible() && !from_.isEmpty()) {
        animation_->start();
    } else {
        progress_ = 1;
    }
    if (sizeChanges) updateGeometry();
    update();
}

void RollingText::setColorRole(ThemeColor role) {
    if (role == role_) return;
    role_ = role;
    update();
}

bool RollingText::isRolling() const { return animation_->state() == QAbstractAnimation::Running; }

int RollingText::baseline() const { return QFontMetrics(font()).ascent(); }

void RollingText::setProgress(double progress) {
    progress_ = progress;
    update();
}

QSize RollingText::sizeHint() const {
    const QFontMetrics fm(font());
    // The width is the new text's advance plus one pixel, and the height is the font's line
    // height.
    return {fm.horizontalAdvance(to_) + 1, fm.height()};
}

QSize RollingText::minimumSizeHint() const { return sizeHint(); }

void RollingText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

void RollingText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    const QColor color = Theme::color(role_, palette());
    const QFontMetricsF fm(font());
    const double base = fm.ascent();
    if (progress_ >= 1 || from_.isEmpty()) {
        p.setPen(color);
        p.drawText(QPointF(0, base), to_);
        return;
    }

    // Mid-roll: every character in its own cell; a changed one slides out
    // while its successor slides in from the other side, fading across.
    p.setClipRect(rect());
    const std::vector<bool> changed = changedCells(from_, to_);
    // Each changed character travels one line height. The old one leaves by direction × travel ×
    // progress, and the new one starts that far past the baseline and arrives on it as progress
    // reaches 1.
    const double travel = fm.height();
    const double direction = up_ ? 1 : -1;
    const qsizetype offset = from_.size() - to_.size();
    for (qsizetype i = 0; i < to_.size(); ++i) {
        // Each cell's x is the advance of the new text's prefix, so the cells follow the new
        // text's layout.
        const double x = fm.horizontalAdvance(to_.left(i));
        if (!changed[static_cast<std::size_t>(i)]) {
            p.setPen(color);
            p.drawText(QPointF(x, base), QString(to_.at(i)));
            continue;
        }
        const qsizetype j = i + offset;
        // A new character with no counterpart, where the text grew, only fades in.
        if (j >= 0) {
            p.setPen(Theme::withOpacity(color, 1 - progress_));
            p.drawText(QPointF(x, base - direction * travel * progress_), QString(from_.at(j)));
        }
        p.setPen(Theme::withOpacity(color, progress_));
        p.drawText(QPointF(x, base + direction * travel * (1 - progress_)), QString(to_.at(i)));
    }
}

}  // namespace hushnow
