#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QString>

#include <vector>

class QPainter;

namespace hushnow {

// A graph's axis labels, shaped once and kept from frame to frame: the same
// few texts come back at every frame, and shaping them again each time is a
// visible share of a scrolling graph's cost.
class KeptLabels {
public:
    // Draws `text` in the painter's font and pen, centred in `rect` as
    // QPainter::drawText(rect, Qt::AlignCenter, text) places it. For a label
    // that fits its rectangle (drawText places a wider one differently).
    void draw(QPainter& painter, const QRectF& rect, const QString& text);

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
