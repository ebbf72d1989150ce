/*
 * Draws the message's lines in black into an Alpha8 image that covers the text plus a margin for
 * the blur, then blurs that alpha with three separable box passes. make derives the blur
 * half-width in device pixels and the margin it needs. It draws each line centred at the fit's
 * line height and returns the image with its top-left in text coordinates. blur also works alone
 * on any Alpha8 image.
 */
#include "app/overlay/TextShadow.h"

#include "app/overlay/MessageFit.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hushnow {
namespace {

// One running-sum box pass along `count` samples `stride` apart.
void boxPass(std::uint8_t* data, int count, int stride, int halfWidth, std::vector<int>& scratch) {
    // The pass overwrites samples it still needs to read, so it reads from a copy.
    scratch.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) scratch[static_cast<std::size_t>(i)] = data[i * stride];
    const int window = 2 * halfWidth + 1;
    int sum = 0;
    // Outside the image counts as transparent.
    for (int i = 0; i <= std::min(halfWidth, count - 1); ++i) sum += scratch[static_cast<std::size_t>(i)];
    for (int i = 0; i < count; ++i) {
        // Rounds to the nearest value: halfWidth 2 gives window 5, and a sum of 12 gives (12 + 2)
        // / 5 = 2.
        data[i * stride] = static_cast<std::uint8_t>((sum + window / 2) / window);
        const int entering = i + halfWidth + 1;
        const int leaving = i - halfWidth;
        if (entering < count) sum += scratch[static_cast<std::size_t>(entering)];
        if (leaving >= 0) sum -= scratch[static_cast<std::size_t>(leaving)];
    }
}

}  // namespace

void TextShadow::blur(QImage& image, int halfWidth) {
    // Any other format, a null image or a half-width below 1 leaves the image untouched.
    if (image.isNull() || image.format() != QImage::Format_Alpha8 || halfWidth < 1) return;
    const int w = image.width();
    const int h = image.height();
    const int stride = static_cast<int>(image.bytesPerLine());
    std::uint8_t* bits = image.bits();
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) boxPass(bits + static_cast<std::ptrdiff_t>(y) * stride, w, 1, halfWidth, scratch);
        for (int x = 0; x < w; ++x) boxPass(bits + x, h, stride, halfWidth, scratch);
    }
}

TextShadow TextShadow::make(const MessageFit& fit, const QRectF& textRect, double radius, QPointF offset,
                            double opacity, qreal devicePixelRatio) {
    TextShadow shadow;
    if (fit.lines.isEmpty() || textRect.isEmpty()) return shadow;
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // Three box passes of half-width r spread the shadow by 3r.
    const int halfWidth = std::max(1, static_cast<int>(std::lround(radius / 2 * dpr)));
    const double margin = 3.0 * halfWidth / dpr;
    const QRectF area = textRect.translated(offset).adjusted(-margin, -margin, margin, margin);

    // Rounding up keeps fractional sizes inside the image.
    QImage image(static_cast<int>(std::ceil(area.width() * dpr)), static_cast<int>(std::ceil(area.height() * dpr)),
                 QImage::Format_Alpha8);
    // A new QImage's pixels are uninitialised, so the margins must be cleared before drawing.
    image.fill(0);
    image.setDevicePixelRatio(dpr);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(fit.font);
        // The opacity goes into the pen's alpha, so it sets the shadow's strength before the blur
        // spreads it.
        painter.setPen(QColor::fromRgbF(0, 0, 0, static_cast<float>(std::clamp(opacity, 0.0, 1.0))));
        // The text is drawn a margin in from the image's corner, matching the area's expansion
        // around textRect.
        const QRectF local(QPointF(margin, margin), textRect.size());
        for (int i = 0; i < fit.lines.size(); ++i) {
            const QRectF line(local.left(), local.top() + fit.lineHeight * i, local.width(), fit.lineHeight);
            painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, fit.lines[i]);
        }
    }
    blur(image, halfWidth);
    shadow.image = std::move(image);
    shadow.topLeft = area.topLeft();
    return shadow;
}

}  // namespace hushnow
