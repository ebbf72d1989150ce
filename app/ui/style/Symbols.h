#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QRectF;

namespace hushnow {

// The symbol images the views name ("ear", "gearshape", ...) drawn from the
// Material Icons font by code point. A name without a glyph draws as "ear".
struct Symbols {
    static constexpr const char* fallbackName = "ear";

    // Every symbol name the views use, with the Material Icons glyph name it maps to.
    static const std::vector<std::pair<QString, QString>>& table();

    // The code point of a Material Icons glyph name, as the icon font's package lists it.
    static std::optional<char32_t> materialCodePoint(const QString& materialName);
    // The glyph for `symbolName` if the table knows it and the font draws it.
    static std::optional<char32_t> exactCodePoint(const QString& symbolName);
    // As exactCodePoint, falling back to the "ear" glyph.
    static char32_t codePoint(const QString& symbolName);
    static QString glyph(const QString& symbolName);

    // The icon font at a pixel size. The font is loaded from the package on first use.
    static QFont font(double pixelSize);
    static bool fontDraws(char32_t codePoint);

    static void draw(QPainter& painter, const QRectF& rect, const QString& symbolName, const QColor& color,
                     double pixelSize);
    static QPixmap pixmap(const QString& symbolName, int pixelSize, const QColor& color, qreal devicePixelRatio = 1);
    static QIcon icon(const QString& symbolName, const QColor& color, int pixelSize = 16);
};

}  // namespace hushnow
