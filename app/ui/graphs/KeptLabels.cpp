#include "app/ui/graphs/KeptLabels.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace hushnow {

void KeptLabels::draw(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment) {
    const QFont& font = painter.font();
    auto label =
        std::find_if(labels_.begin(), labels_.end(), [&](const Label& l) { return l.text == text && l.font == font; });
    if (label == labels_.end()) {
        // A graph shows a few dozen texts at most (a meter's numbers, a
        // scale's steps); should it go on meeting new ones, the kept set is
        // dropped rather than grown.
        if (labels_.size() >= 160) labels_.clear();
        QStaticText shaped(text);
        shaped.setTextFormat(Qt::PlainText);
        const QFontMetricsF metrics(font);
        labels_.push_back({text, font, std::move(shaped), QSizeF(metrics.horizontalAdvance(text), metrics.height())});
        label = labels_.end() - 1;
    }
    // drawText places the line by its advance and height; QStaticText::size()
    // also counts the last glyph's overhang, so it would place it differently.
    double x = rect.x();
    if (alignment & Qt::AlignRight)
        x = rect.right() - label->size.width();
    else if (alignment & Qt::AlignHCenter)
        x = rect.x() + (rect.width() - label->size.width()) / 2;
    painter.drawStaticText(QPointF(x, rect.y() + (rect.height() - label->size.height()) / 2), label->shaped);
}

}  // namespace hushnow
