#include "app/ui/graphs/KeptLabels.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace hushnow {

void KeptLabels::draw(QPainter& painter, const QRectF& rect, const QString& text) {
    const QFont& font = painter.font();
    auto label =
        std::find_if(labels_.begin(), labels_.end(), [&](const Label& l) { return l.text == text && l.font == font; });
    if (label == labels_.end()) {
        // A graph shows a handful of texts; a font or floor change brings new
        // ones, so the kept set is dropped before it grows.
        if (labels_.size() >= 32) labels_.clear();
        QStaticText shaped(text);
        shaped.setTextFormat(Qt::PlainText);
        const QFontMetricsF metrics(font);
        labels_.push_back({text, font, std::move(shaped), QSizeF(metrics.horizontalAdvance(text), metrics.height())});
        label = labels_.end() - 1;
    }
    // drawText centres the line's advance and height; QStaticText::size()
    // also counts the last glyph's overhang, so it would place it differently.
    painter.drawStaticText(QPointF(rect.x() + (rect.width() - label->size.width()) / 2,
                                   rect.y() + (rect.height() - label->size.height()) / 2),
                           label->shaped);
}

}  // namespace hushnow
