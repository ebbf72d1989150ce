#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPen>

class QWidget;

namespace hushnow {

// The named text styles every view uses. Sizes are device-independent pixels.
enum class TextStyle {
    largeTitle,   // 26
    title,        // 22
    title2,       // 17
    title3,       // 15
    headline,     // 13, semibold
    body,         // 13
    callout,      // 12
    subheadline,  // 11
    footnote,     // 10
    caption,      // 10
    caption2,     // 10, the "small" or "second" caption
};

// The named colours every view uses. Text colours and the accent follow the
// palette; the signal colours have a light and a dark variant.
enum class ThemeColor { primary, secondary, tertiary, accent, green, yellow, orange, red, blue, purple, teal };

// One place for fonts and colours, so no view invents its own.
struct Theme {
    static int pixelSize(TextStyle style);

    // The style's font at its own weight (semibold for headline, normal otherwise).
    static QFont font(TextStyle style);
    static QFont font(TextStyle style, QFont::Weight weight);
    // The system's fixed-width font at the style's size.
    static QFont monospacedFont(TextStyle style, QFont::Weight weight = QFont::Normal);
    // "The system font at N points".
    static QFont systemFont(double pixelSize, QFont::Weight weight = QFont::Normal);
    static QFont monospacedSystemFont(double pixelSize, QFont::Weight weight = QFont::Normal);

    static QColor color(ThemeColor role, const QPalette& palette);
    static QColor color(ThemeColor role, const QWidget* widget);
    // The colour at `opacity` (0 ... 1) of its own alpha.
    static QColor color(ThemeColor role, const QPalette& palette, double opacity);
    static QColor withOpacity(QColor color, double opacity);

    // A dashed pen whose dashes are given in pixels, whatever the width.
    static QPen dashedPen(const QColor& color, double width, double on, double off);

    // Dark when the window background is darker than its text.
    static bool isDark(const QPalette& palette);

    static QPalette lightPalette();
    static QPalette darkPalette();
};

}  // namespace hushnow
