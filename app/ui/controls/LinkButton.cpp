/*
 * Paints a flat link in the accent colour, with an optional symbol before its text. It sizes
 * itself from the font's text width plus the symbol and the gap. Changing the symbol or the text
 * style calls updateGeometry so that layouts ask for the new sizeHint.
 */
#include "app/ui/controls/LinkButton.h"

#include "app/ui/style/Symbols.h"
#include "app/ui/style/TouchTarget.h"

#include <QPainter>

#include <cmath>

namespace hushnow {

namespace {

constexpr double symbolGap = 3;

}  // namespace

LinkButton::LinkButton(const QString& text, TextStyle style, QWidget* parent) : QAbstractButton(parent), style_(style) {
    setText(text);
    setFont(Theme::font(style));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void LinkButton::setSymbolName(const QString& symbolName) {
    symbolName_ = symbolName;
    updateGeometry();
    update();
}

void LinkButton::setTextStyle(TextStyle style) {
    style_ = style;
    setFont(Theme::font(style));
    updateGeometry();
}

// The symbol's side is 1.2 times the style's pixel size, rounded: a 13-pixel style gives 15.6,
// which rounds to 16.
double LinkButton::symbolSize() const { return std::round(Theme::pixelSize(style_) * 1.2); }

QSize LinkButton::sizeHint() const {
    const QFontMetricsF fm(font());
    double w = fm.horizontalAdvance(text());
    if (!symbolName_.isEmpty()) w += symbolSize() + symbolGap;
    // The height is the taller of the font height and the symbol; without a symbol, the symbol
    // term is zero.
    const double h = std::max(fm.height(), symbolName_.isEmpty() ? 0.0 : symbolSize());
    // A finger's height to tap, the text in the middle.
    return {static_cast<int>(std::ceil(w)) + 2, std::max(static_cast<int>(std::ceil(h)) + 2, touchTargetSize)};
}

// The minimum equals the hint, so layouts cannot squeeze the link and cut off its text.
QSize LinkButton::minimumSizeHint() const { return sizeHint(); }

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QColor c = Theme::color(ThemeColor::accent, palette());
    // A disabled link draws in the tertiary colour, and a pressed one dims the accent to 60%
    // opacity.
    if (!isEnabled())
        c = Theme::color(ThemeColor::tertiary, palette());
    else if (isDown())
        c = Theme::withOpacity(c, 0.6);
    // The one-pixel inset uses part of the 2 pixels that sizeHint adds to the width.
    double x = 1;
    if (!symbolName_.isEmpty()) {
        const double s = symbolSize();
        Symbols::draw(p, QRectF(x, (height() - s) / 2, s, s), symbolName_, c, s);
        x += s + symbolGap;
    }
    p.setFont(font());
    p.setPen(c);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    // With focus, which comes only by Tab, a rounded outline is drawn at half opacity, inset half
    // a pixel so the 1-pixel pen falls on whole pixels.
    if (hasFocus()) {
        p.setPen(QPen(Theme::withOpacity(c, 0.5), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

}  // namespace hushnow
