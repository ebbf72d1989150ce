/*
 * Draws a button with an optional symbol and text inside a rounded frame. drawnWidth sums padding,
 * symbol, gap and text. sizeHint raises that to the touch target, and frameRect centres the drawn
 * frame in whatever size the layout gives. Hover and press raise the fill's opacity, and
 * paintEvent reads the hover flag that the enter and leave events set.
 */
#include "app/ui/controls/BorderedButton.h"

#include "app/ui/style/Symbols.h"
#include "app/ui/style/TouchTarget.h"

#include <QEnterEvent>
#include <QPainter>

#include <cmath>

namespace hushnow {

namespace {

constexpr double horizontalPadding = 8;
constexpr double symbolGap = 4;
constexpr double cornerRadius = 5;

}  // namespace

BorderedButton::BorderedButton(const QString& text, const QString& symbolName, QWidget* parent)
    : QAbstractButton(parent), symbolName_(symbolName) {
    setText(text);
    // The small control size's text.
    setFont(Theme::font(TextStyle::subheadline));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    if (!text.isEmpty()) setAccessibleName(text);
}

void BorderedButton::setDestructive(bool destructive) {
    destructive_ = destructive;
    update();
}

double BorderedButton::symbolSize() const { return 14; }

int BorderedButton::drawnWidth() const {
    // For example, a 14 px symbol with 40 px of text gives 16 + 14 + 40 + 4 = 74, rounded up.
    double w = 2 * horizontalPadding;
    if (!symbolName_.isEmpty()) w += symbolSize();
    if (!text().isEmpty()) {
        w += QFontMetricsF(font()).horizontalAdvance(text());
        if (!symbolName_.isEmpty()) w += symbolGap;
    }
    // An icon-only button is at least as wide as it is tall.
    return std::max(static_cast<int>(std::ceil(w)), controlHeight + 6);
}

// A finger's size to tap; the button is drawn at its usual size in the middle.
QSize BorderedButton::sizeHint() const {
    return {std::max(drawnWidth(), touchTargetSize), std::max(controlHeight, touchTargetSize)};
}

QRectF BorderedButton::frameRect() const {
    // A button stretched wider than the touch target gets a frame across its whole width.
    // Otherwise the frame shrinks to the drawn width, centred. The half-pixel inset puts the 1 px
    // border on pixel centres.
    const double w = width() > touchTargetSize ? width() : std::min(width(), drawnWidth());
    const double h = std::min(height(), controlHeight);
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h).adjusted(0.5, 0.5, -0.5, -0.5);
}

QSize BorderedButton::minimumSizeHint() const { return sizeHint(); }

void BorderedButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BorderedButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BorderedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const bool dark = Theme::isDark(pal);

    const QRectF frame = frameRect();
    // The base opacity differs for dark and light palettes. Hover adds 0.04 and press adds 0.08,
    // so a hovered, pressed button on a dark palette gets 0.22.
    double fill = dark ? 0.10 : 0.04;
    if (hovered_) fill += 0.04;
    if (isDown()) fill += 0.08;
    p.setPen(QPen(Theme::color(ThemeColor::primary, pal, dark ? 0.18 : 0.16), 1));
    p.setBrush(Theme::color(ThemeColor::primary, pal, fill));
    p.drawRoundedRect(frame, cornerRadius, cornerRadius);

    QColor content = Theme::color(destructive_ ? ThemeColor::red : ThemeColor::primary, pal);
    // Disabled overrides destructive: both are then drawn in the tertiary colour.
    if (!isEnabled()) content = Theme::color(ThemeColor::tertiary, pal);
    const QFontMetricsF fm(font());
    double contentWidth = 0;
    if (!symbolName_.isEmpty()) contentWidth += symbolSize();
    if (!text().isEmpty()) contentWidth += fm.horizontalAdvance(text()) + (symbolName_.isEmpty() ? 0 : symbolGap);
    // The content is centred in the widget's full width, not in the frame, which is centred the
    // same way.
    double x = (width() - contentWidth) / 2;
    if (!symbolName_.isEmpty()) {
        const double s = symbolSize();
        Symbols::draw(p, QRectF(x, (height() - s) / 2, s, s), symbolName_, content, s);
        x += s + symbolGap;
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(content);
        // The text box runs from x to the right edge, aligned left and centred vertically, so it
        // starts just after the symbol.
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Theme::color(ThemeColor::accent, pal, 0.6), 2));
        // The focus ring is inset by 1 px and its radius is reduced by 1, so it follows the frame
        // just inside it.
        p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    }
}

}  // namespace hushnow
