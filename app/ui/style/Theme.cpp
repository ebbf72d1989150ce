/*
 * Resolves text styles to fonts and colour roles to colours, and builds the light and dark
 * palettes. Each style maps to a pixel size, which is applied to the system's general or fixed
 * font. Colour roles resolve against a palette. Primary, secondary and tertiary are the active
 * window text at falling alpha, and accent is the active highlight. The signal roles pick a light
 * or dark variant through isDark, which is false for lightPalette and true for darkPalette.
 * Everything is static and nothing is kept between calls.
 */
#include "app/ui/style/Theme.h"

#include <QFontDatabase>
#include <QWidget>

#include <algorithm>

namespace hushnow {

namespace {

// A fixed pair of colours for one signal role, in its light and dark variants.
struct SignalColor {
    QRgb light;
    QRgb dark;
};

// The system's signal colours, each tuned a little brighter for dark backgrounds.
SignalColor signalColor(ThemeColor role) {
    // Through color() only green to teal reach this switch.
    switch (role) {
        case ThemeColor::green:
            return {qRgb(52, 199, 89), qRgb(48, 209, 88)};
        case ThemeColor::yellow:
            return {qRgb(255, 204, 0), qRgb(255, 214, 10)};
        case ThemeColor::orange:
            return {qRgb(255, 149, 0), qRgb(255, 159, 10)};
        case ThemeColor::red:
            return {qRgb(255, 59, 48), qRgb(255, 69, 58)};
        case ThemeColor::blue:
            return {qRgb(0, 122, 255), qRgb(10, 132, 255)};
        case ThemeColor::purple:
            return {qRgb(175, 82, 222), qRgb(191, 90, 242)};
        case ThemeColor::teal:
            return {qRgb(48, 176, 199), qRgb(64, 200, 224)};
        // This catches the text and accent roles, which color() resolves before calling here.
        default:
            return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    }
}

}  // namespace

int Theme::pixelSize(TextStyle style) {
    switch (style) {
        case TextStyle::largeTitle:
            return 26;
        case TextStyle::title:
            return 22;
        case TextStyle::title2:
            return 17;
        case TextStyle::title3:
            return 15;
        case TextStyle::headline:
            return 13;
        case TextStyle::body:
            return 13;
        case TextStyle::callout:
            return 12;
        case TextStyle::subheadline:
            return 11;
        case TextStyle::footnote:
            return 10;
        case TextStyle::caption:
            return 10;
        case TextStyle::caption2:
            return 10;
    }
    // Reached only for a value outside the enumerators, such as an integer cast to TextStyle.
    return 13;
}

QFont Theme::font(TextStyle style) {
    // Only headline gets DemiBold; every other style is Normal.
    return font(style, style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont Theme::font(TextStyle style, QFont::Weight weight) { return systemFont(pixelSize(style), weight); }

QFont Theme::monospacedFont(TextStyle style, QFont::Weight weight) {
    return monospacedSystemFont(pixelSize(style), weight);
}

QFont Theme::systemFont(double pixelSize, QFont::Weight weight) {
    // The system family is kept, and the pixel size set next replaces its own size.
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The size is rounded to the nearest pixel and clamped to at least 1: 12.5 becomes 13, and 0.2
    // becomes 1.
    f.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
    f.setWeight(weight);
    return f;
}

QFont Theme::monospacedSystemFont(double pixelSize, QFont::Weight weight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The style hint steers font matching toward a monospace face.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
    f.setWeight(weight);
    return f;
}

QColor Theme::color(ThemeColor role, const QPalette& palette) {
    // The Active group is read, so the colour does not change when the window is inactive or a
    // widget is disabled.
    QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    switch (role) {
        case ThemeColor::primary:
            return text;
        case ThemeColor::secondary:
            // 0.55 scales the text's own alpha, so opaque text becomes alpha 0.55 and text already
            // at 0.5 becomes 0.275.
            return withOpacity(text, 0.55);
        case ThemeColor::tertiary:
            return withOpacity(text, 0.32);
        case ThemeColor::accent:
            return palette.color(QPalette::Active, QPalette::Highlight);
        default: {
            const SignalColor c = signalColor(role);
            // The dark variant is used whenever the palette's window is darker than its text.
            return QColor::fromRgb(isDark(palette) ? c.dark : c.light);
        }
    }
}

QColor Theme::color(ThemeColor role, const QWidget* widget) {
    // A null widget resolves against a default-constructed palette.
    return color(role, widget ? widget->palette() : QPalette());
}

QColor Theme::color(ThemeColor role, const QPalette& palette, double opacity) {
    return withOpacity(color(role, palette), opacity);
}

QColor Theme::withOpacity(QColor color, double opacity) {
    // The existing alpha is multiplied and clamped: 0.5 × 0.04 gives 0.02, and 0.5 × 3 is clamped
    // to 1.
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QPen Theme::dashedPen(const QColor& color, double width, double on, double off) {
    QPen pen(color, width);
    // Flat caps keep each dash exactly as long as asked, with no cap added at its ends.
    pen.setCapStyle(Qt::FlatCap);
    // Qt measures dashes in pen widths.
    pen.setDashPattern({on / width, off / width});
    return pen;
}

bool Theme::isDark(const QPalette& palette) {
    // For lightPalette the window is 236 grey and the text 29, so the result is false; darkPalette
    // reverses this.
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

QPalette Theme::lightPalette() {
    const QColor window(236, 236, 236);
    const QColor text(29, 29, 31);
    // The constructor derives every role from the window colour, and the lines below override most
    // of them.
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(244, 244, 246));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(250, 250, 250));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0, 122, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0, 122, 255));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 240));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(29, 29, 31, 90));
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(245, 245, 245));
    p.setColor(QPalette::Mid, QColor(200, 200, 200));
    p.setColor(QPalette::Dark, QColor(160, 160, 160));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 80));
    // Disabled text keeps the text hue at low alpha, so it fades over any background.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(29, 29, 31, 90));
    return p;
}

QPalette Theme::darkPalette() {
    const QColor window(40, 40, 42);
    const QColor text(236, 236, 238);
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::AlternateBase, QColor(48, 48, 50));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(70, 70, 72));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(10, 132, 255));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 62));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(236, 236, 238, 90));
    p.setColor(QPalette::Light, QColor(90, 90, 92));
    p.setColor(QPalette::Midlight, QColor(70, 70, 72));
    p.setColor(QPalette::Mid, QColor(55, 55, 57));
    p.setColor(QPalette::Dark, QColor(20, 20, 22));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 160));
    // Disabled text in the dark palette is faded the same way, using its own text colour.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(236, 236, 238, 90));
    return p;
}

}  // namespace hushnow
