#include "app/overlay/OverlayLayout.h"

#include "app/overlay/OverlayContent.h"
#include "app/ui/style/Theme.h"

#include <QFontMetricsF>

#include <algorithm>

namespace hushnow {
namespace {

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// Heights of the fixed parts of the column.
double readoutHeight() {
    return lineHeight(OverlayLayout::overTextFont()) + 10 + OverlayLayout::readoutBarHeight + 4 +
           lineHeight(OverlayLayout::captionFont());
}
double levelBlockHeight() {
    return lineHeight(OverlayLayout::levelTextFont()) + 10 + lineHeight(OverlayLayout::detailTextFont()) + 10 +
           OverlayLayout::levelBarHeight;
}

}  // namespace

QFont OverlayLayout::messageFont() { return Theme::systemFont(messageSize, QFont::DemiBold); }
QFont OverlayLayout::overTextFont() { return Theme::systemFont(26, QFont::DemiBold); }
QFont OverlayLayout::captionFont() { return Theme::systemFont(14); }
QFont OverlayLayout::levelTextFont() { return Theme::monospacedSystemFont(60, QFont::Medium); }
QFont OverlayLayout::detailTextFont() { return Theme::systemFont(20); }
QFont OverlayLayout::hintFirstFont() { return Theme::systemFont(22, QFont::Medium); }
QFont OverlayLayout::hintSecondFont() { return Theme::systemFont(16); }

OverlayLayout OverlayLayout::make(const QSizeF& size, const OverlayContent& content) {
    return make(size, content.message, content.readout.has_value(), content.levelBlock.has_value(),
                content.hint.has_value());
}

OverlayLayout OverlayLayout::make(const QSizeF& size, const QString& message, bool readout, bool levelBlock,
                                  bool hint) {
    OverlayLayout layout;
    const double left = padding;
    const double width = std::max(1.0, size.width() - 2 * padding);

    // The message gets what the rest of the column leaves of the height.
    double fixed = handSize + spacing;
    if (readout) fixed += spacing + readoutHeight();
    if (levelBlock) fixed += spacing + levelBlockHeight();
    const double messageRoom = std::max(0.0, size.height() - 2 * padding - fixed);
    layout.message = MessageFit::fit(message, messageFont(), QSizeF(width, messageRoom));

    double total = fixed + layout.message.height();
    // Centred on the display; a column taller than the display overflows
    // evenly at both ends.
    double y = (size.height() - total) / 2;

    layout.hand = QRectF((size.width() - handSize) / 2, y, handSize, handSize);
    y += handSize + spacing;
    layout.messageRect = QRectF(left, y, width, layout.message.height());
    y += layout.message.height();

    const auto barRect = [&](double y0, double barWidth, double barHeight) {
        return QRectF((size.width() - barWidth) / 2, y0, barWidth, barHeight);
    };
    if (readout) {
        y += spacing;
        Readout r;
        r.overText = QRectF(left, y, width, lineHeight(overTextFont()));
        y += r.overText.height() + 10;
        r.bar = barRect(y, readoutBarWidth, readoutBarHeight);
        y += readoutBarHeight + 4;
        r.caption = QRectF(left, y, width, lineHeight(captionFont()));
        y += r.caption.height();
        layout.readout = r;
    }
    if (levelBlock) {
        y += spacing;
        LevelBlock b;
        b.levelText = QRectF(left, y, width, lineHeight(levelTextFont()));
        y += b.levelText.height() + 10;
        b.detailText = QRectF(left, y, width, lineHeight(detailTextFont()));
        y += b.detailText.height() + 10;
        b.bar = barRect(y, levelBarWidth, levelBarHeight);
        layout.levelBlock = b;
    }
    if (hint) {
        Hint h;
        const double secondHeight = lineHeight(hintSecondFont());
        const double firstHeight = lineHeight(hintFirstFont());
        h.second = QRectF(0, size.height() - hintBottomPadding - secondHeight, size.width(), secondHeight);
        h.first = QRectF(0, h.second.top() - 4 - firstHeight, size.width(), firstHeight);
        layout.hint = h;
    }
    return layout;
}

}  // namespace hushnow
