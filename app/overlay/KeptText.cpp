/*
 * Keeps one line of text shaped in a QStaticText, so drawing only places and paints it. set and
 * setFont lay it out again, and inkRect and draw centre the kept size in a row.
 */
#include "app/overlay/KeptText.h"

#include <QPainter>
#include <QRectF>
#include <QTransform>

namespace hushnow {

KeptText::KeptText(QFont font)
    : font_(std::move(font)),
      // Italic and round glyphs reach past their advance by a fraction of the
      // type's size, and antialiasing by a pixel.
      overhang_(0.2 * QFontInfo(font_).pixelSize() + 2) {
    laidOut_.setTextFormat(Qt::PlainText);
    laidOut_.setPerformanceHint(QStaticText::AggressiveCaching);
}

void KeptText::setFont(const QFont& font) {
    if (font == font_) return;
    font_ = font;
    overhang_ = 0.2 * QFontInfo(font_).pixelSize() + 2;
    // Clearing the size gets past set's early return for the same text, so the kept text is laid
    // out again in the new font.
    size_ = QSizeF();
    set(QString(text_));
}

void KeptText::set(const QString& text) {
    if (text == text_ && !size_.isEmpty()) return;
    text_ = text;
    laidOut_.setText(text);
    laidOut_.prepare(QTransform(), font_);
    // An empty text keeps an empty size, which makes inkRect and draw do nothing.
    size_ = text.isEmpty() ? QSizeF() : laidOut_.size();
}

QPointF KeptText::topLeft(const QRectF& row) const {
    return {row.center().x() - size_.width() / 2, row.center().y() - size_.height() / 2};
}

QRectF KeptText::inkRect(const QRectF& row) const {
    if (size_.isEmpty()) return {};
    return QRectF(topLeft(row), size_).adjusted(-overhang_, -2, overhang_, 2);
}

void KeptText::draw(QPainter& painter, const QRectF& row, const QColor& color) const {
    if (size_.isEmpty()) return;
    painter.setFont(font_);
    painter.setPen(color);
    painter.drawStaticText(topLeft(row), laidOut_);
}

}  // namespace hushnow
