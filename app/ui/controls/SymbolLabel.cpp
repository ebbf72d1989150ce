/*
 * Draws one named symbol through Symbols::draw in the colour its theme role takes from the current
 * palette. Name and role setters repaint only on a real change; a new pixel size also tells the
 * layout to reread the size hint, a square of that size rounded up.
 */
#include "app/ui/controls/SymbolLabel.h"

#include "app/ui/style/Symbols.h"

#include <QPainter>

#include <cmath>

namespace hushnow {

SymbolLabel::SymbolLabel(QString symbolName, TextStyle style, ThemeColor role, QWidget* parent)
    : QWidget(parent), symbolName_(std::move(symbolName)), pixelSize_(glyphSize(style)), role_(role) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Example: a style whose text is 13 px gives round(13 × 1.25) = round(16.25) = 16 px.
double SymbolLabel::glyphSize(TextStyle style) { return std::round(Theme::pixelSize(style) * 1.25); }

void SymbolLabel::setSymbolName(const QString& name) {
    if (name == symbolName_) return;
    symbolName_ = name;
    update();
}

void SymbolLabel::setColorRole(ThemeColor role) {
    if (role == role_) return;
    role_ = role;
    update();
}

void SymbolLabel::setPixelSize(double pixelSize) {
    pixelSize_ = pixelSize;
    updateGeometry();
    update();
}

QSize SymbolLabel::sizeHint() const {
    const int side = static_cast<int>(std::ceil(pixelSize_));
    return {side, side};
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Symbols::draw(p, QRectF(rect()), symbolName_, Theme::color(role_, palette()), pixelSize_);
}

}  // namespace hushnow
