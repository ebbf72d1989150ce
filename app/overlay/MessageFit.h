#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace hushnow {

// The sign's message set as large as it fits: at its full size if it fits in
// `maxLines` lines within the space given, otherwise the largest smaller size
// down to `minimumScale` of it that does; and if even that does not fit, at
// the smallest size with the last line cut short by an ellipsis.
struct MessageFit {
    QFont font;         // at the size chosen
    QStringList lines;  // as drawn, each centred
    double lineHeight = 0;
    double scale = 1;  // chosen size / full size
    bool elided = false;

    double height() const { return lineHeight * static_cast<double>(lines.size()); }

    // Words are kept whole while any size fits; explicit line breaks in
    // `text` are kept.
    static MessageFit fit(const QString& text, const QFont& fullSizeFont, const QSizeF& available, int maxLines = 2,
                          double minimumScale = 0.4);
};

}  // namespace hushnow
