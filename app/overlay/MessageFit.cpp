/*
 * Tries pixel sizes from the full size downwards, wrapping at word boundaries each time, and takes
 * the first size whose lines fit the line count, the width and the height. When none fits, it
 * wraps at the smallest size with breaks allowed inside words, keeps the lines that fit, and
 * elides the rest onto the last one.
 */
#include "app/overlay/MessageFit.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace hushnow {
namespace {

struct Wrapped {
    QStringList lines;
    QList<int> starts;  // where each line starts in the text
    double widest = 0;
};

// Breaks text into lines no wider than width, trims each line's trailing spaces and break
// character, and records where each line starts and the widest natural width.
Wrapped wrap(const QString& text, const QFont& font, double width, QTextOption::WrapMode mode) {
    Wrapped out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int start = line.textStart();
        QString piece = text.mid(start, line.textLength());
        // Drop the break character and the spaces the line ends with.
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator)) piece.chop(1);
        out.lines.append(piece);
        out.starts.append(start);
        out.widest = std::max(out.widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return out;
}

QFont atPixelSize(QFont font, int pixelSize) {
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

}  // namespace

MessageFit MessageFit::fit(const QString& rawText, const QFont& fullSizeFont, const QSizeF& available, int maxLines,
                           double minimumScale) {
    QString text = rawText;
    // Turning newlines into Unicode line separators makes QTextLayout break there, so the
    // message's own breaks are kept.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // For a font given in points, the rounded point size serves as the full pixel size.
    const int fullSize = fullSizeFont.pixelSize() > 0 ? fullSizeFont.pixelSize()
                                                      : static_cast<int>(std::lround(fullSizeFont.pointSizeF()));
    // The small epsilon keeps a product such as 40 × 0.4, which can land a hair above a whole
    // number, from rounding up to the next size.
    const int smallest = std::max(1, static_cast<int>(std::ceil(fullSize * minimumScale - 1e-9)));
    const double width = std::max(1.0, available.width());
    maxLines = std::max(1, maxLines);

    MessageFit result;
    if (text.isEmpty()) {
        result.font = fullSizeFont;
        result.lineHeight = QFontMetricsF(fullSizeFont).lineSpacing();
        return result;
    }

    for (int size = fullSize; size >= smallest; --size) {
        const QFont font = atPixelSize(fullSizeFont, size);
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        const Wrapped wrapped = wrap(text, font, width, QTextOption::WordWrap);
        // Half a pixel of slack absorbs rounding in the measured widths and line spacing.
        const bool fits = wrapped.lines.size() <= maxLines && wrapped.widest <= width + 0.5 &&
                          lineHeight * static_cast<double>(wrapped.lines.size()) <= available.height() + 0.5;
        if (fits) {
            result.font = font;
            result.lines = wrapped.lines;
            result.lineHeight = lineHeight;
            result.scale = static_cast<double>(size) / fullSize;
            return result;
        }
    }

    // Nothing fits: the smallest size, broken anywhere, the rest elided.
    const QFont font = atPixelSize(fullSizeFont, smallest);
    const QFontMetricsF metrics(font);
    result.font = font;
    result.lineHeight = metrics.lineSpacing();
    result.scale = static_cast<double>(smallest) / fullSize;
    // Example: a height of 100 and a line spacing of 30 give floor(100.5 / 30) = 3 lines, which
    // are then capped at maxLines. At least one line is always kept.
    const int linesThatFit =
        std::clamp(static_cast<int>(std::floor((available.height() + 0.5) / result.lineHeight)), 1, maxLines);
    const Wrapped wrapped = wrap(text, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
    const int kept = std::min(linesThatFit, static_cast<int>(wrapped.lines.size()));
    for (int i = 0; i < kept; ++i) result.lines.append(wrapped.lines[i]);
    if (wrapped.lines.size() > kept) {
        // The last kept line is rebuilt from its own start to the end of the text, with its breaks
        // turned into spaces, and is then elided to the width.
        QString rest = text.mid(wrapped.starts[kept - 1]);
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        result.lines.back() = metrics.elidedText(rest.trimmed(), Qt::ElideRight, width);
        result.elided = true;
    }
    return result;
}

}  // namespace hushnow
