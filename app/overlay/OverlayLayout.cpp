/*
 * Works out where each part of the sign sits on a display of a given size. unitFor turns the size
 * into one scale factor. make adds up the heights of the parts other than the message, gives the
 * message whatever height they leave, and has MessageFit shrink it no further than
 * minimumMessageScale allows. It then stacks hand, message, quiet line, readout and level block as
 * one column centred top to bottom, and pins the hint to the bottom edge. Every font, gap and bar
 * is its reference size times the same unit, so the helper sums here and the placement in make
 * must stay in step.
 */
#include "app/overlay/OverlayLayout.h"

#include "app/overlay/OverlayContent.h"
#include "app/ui/style/Theme.h"

#include <QFontMetricsF>

#include <algorithm>

namespace hushnow {
namespace {

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// Heights of the fixed parts of the column.
double readoutHeight(double u) {
    // Must match the readout steps in make() exactly: over-text line, 10 gap, bar, 4 gap, caption.
    // If one changes alone, the message gets the wrong room and the column is no longer centred.
    return lineHeight(OverlayLayout::overTextFont(u)) + 10 * u + OverlayLayout::readoutBarHeight * u + 4 * u +
           lineHeight(OverlayLayout::captionFont(u));
}
double levelBlockHeight(double u) {
    // Mirrors make()'s level block: level text, 10 gap, detail text, 10 gap, bar.
    return lineHeight(OverlayLayout::levelTextFont(u)) + 10 * u + lineHeight(OverlayLayout::detailTextFont(u)) +
           10 * u + OverlayLayout::levelBarHeight * u;
}

}  // namespace

// Example: 1920 x 1080 gives min(1080/800, 1920/1000) = min(1.35, 1.92) = 1.35, so height decides.
// Upright 1080 x 1920 gives min(2.4, 1.08) = 1.08, so width decides.
double OverlayLayout::unitFor(const QSizeF& size) {
    // An upright display is narrow for its height: there the width sets the
    // size, so that the figures still fit across.
    const double u = std::min(size.height() / referenceHeight, size.width() / referenceWidth);
    // A zero or degenerate size would otherwise make every font and gap zero-sized; the floor
    // keeps them positive.
    return u > 0.05 ? u : 0.05;  // also NaN
}

QFont OverlayLayout::messageFont(double unit) { return Theme::systemFont(messageSize * unit, QFont::DemiBold); }
QFont OverlayLayout::overTextFont(double unit) { return Theme::systemFont(26 * unit, QFont::DemiBold); }
QFont OverlayLayout::captionFont(double unit) { return Theme::systemFont(14 * unit); }
QFont OverlayLayout::levelTextFont(double unit) { return Theme::monospacedSystemFont(60 * unit, QFont::Medium); }
QFont OverlayLayout::detailTextFont(double unit) { return Theme::systemFont(20 * unit); }
QFont OverlayLayout::hintFirstFont(double unit) { return Theme::systemFont(22 * unit, QFont::Medium); }
QFont OverlayLayout::hintSecondFont(double unit) { return Theme::systemFont(16 * unit); }

double OverlayLayout::minimumMessageScale(const QSizeF& size) {
    QFont probe = messageFont();
    probe.setPixelSize(100);
    // The message font's capital height per pixel of font size, taken from a 100 px probe.
    const double capPerPixel = QFontMetricsF(probe).capHeight() / 100;
    const double full = messageFont(unitFor(size)).pixelSize();
    // Either measure non-positive (pixelSize() is -1 for a font sized in points) falls back to the
    // plain 0.4 floor.
    if (!(capPerPixel > 0) || !(full > 0)) return 0.4;
    // A pixel's margin: sizes are whole pixels and the fit rounds up.
    const double smallest = std::ceil(minimumCapHeightShare * size.height() / capPerPixel) + 1;
    return std::clamp(smallest / full, 0.4, 1.0);
}

OverlayLayout OverlayLayout::make(const QSizeF& size, const OverlayContent& content) {
    return make(size, content.message, content.readout.has_value(), content.levelBlock.has_value(),
                content.hint.has_value(), content.quiet.has_value());
}

OverlayLayout OverlayLayout::make(const QSizeF& size, const QString& message, bool readout, bool levelBlock, bool hint,
                                  bool quiet) {
    OverlayLayout layout;
    const double u = unitFor(size);
    layout.unit = u;
    const double pad = padding * u;
    const double gap = spacing * u;
    const double hand = handSize * u;
    const double left = pad;
    // Kept at least 1 so a display narrower than twice the padding still gives MessageFit a usable
    // width.
    const double width = std::max(1.0, size.width() - 2 * pad);

    // The message gets what the rest of the column leaves of the height.
    double fixed = hand + gap;
    // Each optional part adds its leading gap plus its height. The hint is not counted because it
    // sits at the foot, outside the column.
    if (readout) fixed += gap + readoutHeight(u);
    if (levelBlock) fixed += gap + levelBlockHeight(u);
    if (quiet) fixed += gap + lineHeight(overTextFont(u));
    // Zero when the fixed parts already fill the display; the message then gets no room and the
    // column overflows.
    const double messageRoom = std::max(0.0, size.height() - 2 * pad - fixed);
    layout.message = MessageFit::fit(message, messageFont(u), QSizeF(width, messageRoom), 2, minimumMessageScale(size));

    double total = fixed + layout.message.height();
    // Centred on the display; a column taller than the display overflows
    // evenly at both ends.
    double y = (size.height() - total) / 2;

    // The hand is centred horizontally at the column's top; its gap below is already counted in
    // `fixed`.
    layout.hand = QRectF((size.width() - hand) / 2, y, hand, hand);
    y += hand + gap;
    layout.messageRect = QRectF(left, y, width, layout.message.height());
    y += layout.message.height();
    if (quiet) {
        y += gap;
        layout.quiet = QRectF(left, y, width, lineHeight(overTextFont(u)));
        y += layout.quiet->height();
    }

    // Bars keep to the column on a narrow (upright) display.
    const auto barRect = [&](double y0, double barWidth, double barHeight) {
        // Capped at the column width so a wide bar cannot pass the padding on a narrow display.
        const double w = std::min(barWidth * u, width);
        return QRectF((size.width() - w) / 2, y0, w, barHeight * u);
    };
    if (readout) {
        y += gap;
        Readout r;
        r.overText = QRectF(left, y, width, lineHeight(overTextFont(u)));
        y += r.overText.height() + 10 * u;
        r.bar = barRect(y, readoutBarWidth, readoutBarHeight);
        y += r.bar.height() + 4 * u;
        r.caption = QRectF(left, y, width, lineHeight(captionFont(u)));
        y += r.caption.height();
        layout.readout = r;
    }
    if (levelBlock) {
        y += gap;
        LevelBlock b;
        b.levelText = QRectF(left, y, width, lineHeight(levelTextFont(u)));
        y += b.levelText.height() + 10 * u;
        b.detailText = QRectF(left, y, width, lineHeight(detailTextFont(u)));
        y += b.detailText.height() + 10 * u;
        b.bar = barRect(y, levelBarWidth, levelBarHeight);
        layout.levelBlock = b;
    }
    if (hint) {
        Hint h;
        const double secondHeight = lineHeight(hintSecondFont(u));
        const double firstHeight = lineHeight(hintFirstFont(u));
        // The hint is laid out from the bottom edge up, spanning the full display width: the
        // second line sits hintBottomPadding x u above the edge, and the first 4 x u above that.
        h.second = QRectF(0, size.height() - hintBottomPadding * u - secondHeight, size.width(), secondHeight);
        h.first = QRectF(0, h.second.top() - 4 * u - firstHeight, size.width(), firstHeight);
        layout.hint = h;
    }
    return layout;
}

}  // namespace hushnow
