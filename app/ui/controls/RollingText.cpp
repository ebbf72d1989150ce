#include "app/ui/controls/RollingText.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace hushnow {

namespace {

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
    : QWidget(parent),
      // Quick at first, so a readout that changes at every refresh still
      // shows most of each new digit before the next one comes.
      roll_(rollMs, QEasingCurve::OutCubic, [this](double progress) { setProgress(progress); }) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    whole_.setTextFormat(Qt::PlainText);
    whole_.setPerformanceHint(QStaticText::AggressiveCaching);
}

const QStaticText& RollingText::character(QChar c) {
    auto found = characters_.find(c);
    if (found == characters_.end()) {
        QStaticText laidOut{QString(c)};
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        found = characters_.insert(c, laidOut);
    }
    return *found;
}

std::vector<qsizetype> RollingText::counterparts(const QString& from, const QString& to) {
    std::vector<qsizetype> result(static_cast<std::size_t>(to.size()), -1);
    // A sign both numbers start with stays where it is, though the digits
    // after it grew or shrank by one; the rest meet from the right.
    auto signedNumber = [](const QString& t) {
        return t.size() > 1 && (t[0] == u'-' || t[0] == u'+') && t[1].isDigit();
    };
    const bool keepSign = signedNumber(to) && signedNumber(from) && from.front() == to.front();
    const qsizetype offset = from.size() - to.size();
    for (qsizetype i = 0; i < to.size(); ++i) {
        const qsizetype j = i + offset;
        if (keepSign && i == 0)
            result.front() = 0;
        else if (j >= (keepSign ? 1 : 0))
            result[static_cast<std::size_t>(i)] = j;
    }
    return result;
}

std::vector<bool> RollingText::changedCells(const QString& from, const QString& to) {
    const std::vector<qsizetype> match = counterparts(from, to);
    std::vector<bool> changed(match.size(), true);
    for (std::size_t i = 0; i < match.size(); ++i)
        changed[i] = match[i] < 0 || from.at(match[i]) != to.at(static_cast<qsizetype>(i));
    return changed;
}

bool RollingText::rollsUp(const QString& from, const QString& to) {
    const auto a = firstNumber(from), b = firstNumber(to);
    if (!a || !b) return true;
    return *b >= *a;
}

void RollingText::setText(const QString& text) {
    if (text == to_) return;
    const bool sizeChanges = text.size() != to_.size();
    from_ = to_;
    to_ = text;
    whole_.setText(to_);
    up_ = rollsUp(from_, to_);
    if (isVisible() && !from_.isEmpty()) {
        roll_.start(0, 1);
    } else {
        roll_.finish();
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

bool RollingText::isRolling() const { return roll_.isMoving(); }

int RollingText::baseline() const { return QFontMetrics(font()).ascent(); }

void RollingText::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

QSize RollingText::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(to_) + 1, fm.height()};
}

QSize RollingText::minimumSizeHint() const { return sizeHint(); }

void RollingText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        characters_.clear();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void RollingText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    const QColor color = Theme::color(role_, palette());
    const QFontMetricsF fm(font());
    // Laid-out texts are placed by their top.
    if (progress_ >= 1 || from_.isEmpty()) {
        p.setPen(color);
        p.drawStaticText(QPointF(0, 0), whole_);
        return;
    }

    // Mid-roll: every character in its own cell; a changed one slides out
    // while its successor slides in from the other side, fading across.
    p.setClipRect(rect());
    const std::vector<qsizetype> match = counterparts(from_, to_);
    const double travel = fm.height();
    const double direction = up_ ? 1 : -1;
    double x = 0;
    for (qsizetype i = 0; i < to_.size(); ++i) {
        // Each character's cell follows the one before (a fixed-width font has no kerning).
        if (i > 0) x += fm.horizontalAdvance(to_.at(i - 1));
        const qsizetype j = match[static_cast<std::size_t>(i)];
        if (j >= 0 && from_.at(j) == to_.at(i)) {
            p.setPen(color);
            p.drawStaticText(QPointF(x, 0), character(to_.at(i)));
            continue;
        }
        if (j >= 0) {
            p.setPen(Theme::withOpacity(color, 1 - progress_));
            p.drawStaticText(QPointF(x, -direction * travel * progress_), character(from_.at(j)));
        }
        p.setPen(Theme::withOpacity(color, progress_));
        p.drawStaticText(QPointF(x, direction * travel * (1 - progress_)), character(to_.at(i)));
    }
}

}  // namespace hushnow
