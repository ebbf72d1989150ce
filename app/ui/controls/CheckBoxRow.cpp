/*
 * Draws a checkable row: a rounded box, an optional symbol, then the label, left to right and
 * centred vertically. The text style picks the font and, through Theme::pixelSize, both the box
 * size and the symbol size, so sizeHint and paintEvent lay things out from the same helpers and
 * the same gap. hitButton accepts the whole rect, so a click anywhere in the widget, label
 * included, toggles the button.
 */
#include "app/ui/controls/CheckBoxRow.h"

#include "app/ui/style/Symbols.h"
#include "app/ui/style/TouchTarget.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace hushnow {

namespace {

// Space between box and symbol, and between symbol (or box) and text; sizeHint and paintEvent both
// add it, so the measured and drawn widths agree.
constexpr double gap = 5;

}  // namespace

CheckBoxRow::CheckBoxRow(const QString& text, TextStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style) {
    setCheckable(true);
    setText(text);
    setFont(Theme::font(style));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

void CheckBoxRow::setSymbolName(const QString& symbolName) {
    symbolName_ = symbolName;
    updateGeometry();
    update();
}

void CheckBoxRow::setTextStyle(TextStyle style) {
    style_ = style;
    setFont(Theme::font(style));
    updateGeometry();
}

// The box grows a little with the text beside it.
double CheckBoxRow::boxSize() const { return Theme::pixelSize(style_) >= 12 ? 14 : 12; }

// The symbol's edge is the text pixel size times 1.25, rounded: a 13 px style gives 16.25, drawn
// as 16.
double CheckBoxRow::symbolSize() const { return std::round(Theme::pixelSize(style_) * 1.25); }

QSize CheckBoxRow::sizeHint() const {
    const QFontMetricsF fm(font());
    double w = boxSize() + gap + fm.horizontalAdvance(text());
    if (!symbolName_.isEmpty()) w += symbolSize() + gap;
    // The height is the tallest of the text line, the box and, when a symbol is set, the symbol;
    // both dimensions then get 2 px more, room for the box drawn 1 px in from the edge.
    const double h = std::max({fm.height(), boxSize(), symbolName_.isEmpty() ? 0.0 : symbolSize()});
    // A finger's height to tap, the box and its text in the middle.
    return {static_cast<int>(std::ceil(w)) + 2, std::max(static_cast<int>(std::ceil(h)) + 2, touchTargetSize)};
}

QSize CheckBoxRow::minimumSizeHint() const { return sizeHint(); }

// The whole widget takes the click, not just the box.
bool CheckBoxRow::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void CheckBoxRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const double s = boxSize();
    // The box sits 1 px in from the left edge, centred vertically; s is 12 or 14.
    const QRectF box(1, (height() - s) / 2, s, s);
    const double radius = 3.5;
    // A disabled row draws at half opacity: dim multiplies the alpha of the fill, the tick and the
    // outline.
    const double dim = isEnabled() ? 1.0 : 0.5;
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::accent, pal, isDown() ? 0.7 * dim : dim));
        p.drawRoundedRect(box, radius, radius);
        QPainterPath tick;
        // The tick's points are fractions of the box size, so the mark scales with the 12 or 14 px
        // box.
        tick.moveTo(box.left() + s * 0.24, box.top() + s * 0.52);
        tick.lineTo(box.left() + s * 0.43, box.top() + s * 0.72);
        tick.lineTo(box.left() + s * 0.77, box.top() + s * 0.3);
        p.setPen(
            QPen(QColor(255, 255, 255, static_cast<int>(255 * dim)), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(Theme::color(ThemeColor::primary, pal, 0.3 * dim), 1));
        p.setBrush(isDown() ? Theme::color(ThemeColor::primary, pal, 0.1) : pal.color(QPalette::Base));
        // The half-pixel inset puts the 1 px outline on whole pixels inside the box.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    if (hasFocus()) {
        p.setPen(QPen(Theme::color(ThemeColor::accent, pal, 0.5), 2));
        p.setBrush(Qt::NoBrush);
        // The focus ring sits 1.5 px outside the box, its radius grown by one so the corners stay
        // concentric.
        p.drawRoundedRect(box.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1, radius + 1);
    }

    // From here x walks right: past the box, then past the symbol if there is one, and the text
    // takes whatever width is left.
    double x = box.right() + gap;
    const QColor textColor =
        isEnabled() ? Theme::color(ThemeColor::primary, pal) : Theme::color(ThemeColor::tertiary, pal);
    if (!symbolName_.isEmpty()) {
        const double ss = symbolSize();
        Symbols::draw(p, QRectF(x, (height() - ss) / 2, ss, ss), symbolName_, textColor, ss);
        x += ss + gap;
    }
    p.setFont(font());
    p.setPen(textColor);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace hushnow
