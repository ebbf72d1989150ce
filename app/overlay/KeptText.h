#pragma once

#include <QFont>
#include <QStaticText>
#include <QString>

class QColor;
class QPainter;
class QRectF;

namespace hushnow {

// One line of the sign's text, laid out once and drawn as often as needed,
// centred in its row. The sign's numbers change at most once a refresh but
// their rows are drawn more often than that, and shaping a text is most of
// what drawing it costs.
class KeptText {
public:
    explicit KeptText(QFont font);

    // Changes the type (the sign's text grows with its display); the text
    // kept is laid out again.
    void setFont(const QFont& font);

    // Lays `text` out, unless it is the text already kept.
    void set(const QString& text);
    const QString& text() const { return text_; }

    // Where the text's pixels can reach when centred in `row`: its laid-out
    // box with room for glyphs that overhang it.
    QRectF inkRect(const QRectF& row) const;
    void draw(QPainter& painter, const QRectF& row, const QColor& color) const;

private:
    QPointF topLeft(const QRectF& row) const;

    QFont font_;
    double overhang_;
    QString text_;
    QStaticText laidOut_;
    QSizeF size_;
};

}  // namespace hushnow
