#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QString>

#include <vector>

class QPainter;

namespace hushnow {

// A graph's labels, shaped once and kept from frame to frame: the same
// few texts come back at every frame, and shaping them again each time is a
// visible share of a scrolling graph's cost.
class KeptLabels {
public:
    // Draws `text` in the painter's font and pen where
    // QPainter::drawText(rect, alignment, text) places it, for one line that
    // fits its rectangle (drawText places a wider one differently).
    // `alignment` is Qt::AlignLeft, AlignRight or AlignHCenter with
    // Qt::AlignVCenter.
    void draw(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment = Qt::AlignCenter);

private:
    struct Label {
        QString text;
        QFont font;
        QStaticText shaped;
        QSizeF size;  // advance and line height, what drawText centres by
    };
    std::vector<Label> labels_;
};

}  // namespace hushnow
