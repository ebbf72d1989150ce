#include "app/shell/StatusIcon.h"

#include "app/ui/style/Symbols.h"
#include "app/ui/style/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>
#include <functional>
#include <span>

namespace hushnow::StatusIcon {
namespace {

constexpr std::array<int, 6> traySizes{16, 22, 24, 32, 48, 64};

QIcon drawn(const std::function<void(QPainter&, int side)>& paint, int onlySide = 0, double devicePixelRatio = 1) {
    QIcon icon;
    const std::span<const int> sides =
        onlySide > 0 ? std::span<const int>(&onlySide, 1) : std::span<const int>(traySizes);
    for (const int side : sides) {
        // Drawn in logical units on a pixmap of the screen's pixels.
        const int pixels = static_cast<int>(std::lround(side * devicePixelRatio));
        QPixmap pm(pixels, pixels);
        pm.setDevicePixelRatio(devicePixelRatio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paint(p, side);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// `text` in `font`, centred in the square, filled with `ink` over a thin
// halo of the opposite lightness: trays are light on some desktops and dark
// on others, and the icon cannot see which.
void drawOutlined(QPainter& p, int side, const QFont& font, const QString& text, const QColor& ink) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    // Neighbouring glyphs may touch; where they overlap they stay filled.
    path.setFillRule(Qt::WindingFill);
    const QRectF box = path.boundingRect();
    path.translate(side / 2.0 - box.center().x(), side / 2.0 - box.center().y());
    const bool lightInk = ink.lightnessF() > 0.5;
    QColor halo = lightInk ? QColor(0, 0, 0) : QColor(255, 255, 255);
    halo.setAlphaF(0.6f);
    p.setPen(QPen(halo, std::max(1.5, side / 11.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(path);
}

// Text as large as fits across with a halo's width to spare on each side,
// at most `heightShare` of the square's height.
void drawFitted(QPainter& p, int side, const QString& text, const QColor& ink, QFont::Weight weight,
                double heightShare) {
    QFont font = Theme::systemFont(side, weight);
    font.setStretch(QFont::SemiCondensed);
    const double widthLimit = side - 3.0;
    double px = side * heightShare;
    for (; px > 6; px -= 0.5) {
        font.setPixelSize(static_cast<int>(px));
        if (QFontMetricsF(font).tightBoundingRect(text).width() <= widthLimit) break;
    }
    font.setPixelSize(std::max(6, static_cast<int>(px)));
    drawOutlined(p, side, font, text, ink);
}

}  // namespace

std::optional<QIcon> symbol(const QString& symbolName, const QColor& ink) {
    QString name = symbolName;
    if (!Symbols::exactCodePoint(name)) {
        name = QString::fromLatin1(Symbols::fallbackName);
        if (!Symbols::exactCodePoint(name)) return std::nullopt;
    }
    const QString glyph = Symbols::glyph(name);
    return drawn([&](QPainter& p, int side) {
        // The glyphs have a margin of their own; a tray square is small.
        drawOutlined(p, side, Symbols::font(side * 0.9), glyph, ink);
    });
}

QIcon initials(const QColor& ink) {
    return drawn([&](QPainter& p, int side) { drawFitted(p, side, QStringLiteral("HN"), ink, QFont::DemiBold, 0.6); });
}

QIcon number(const QString& number, const QColor& ink, int side, double devicePixelRatio, bool over) {
    return drawn(
        [&](QPainter& p, int s) {
            if (!over) {
                drawFitted(p, s, number, ink, QFont::Bold, 0.62);
                return;
            }
            // The number a little higher and smaller, over a bar as wide as the square.
            p.save();
            p.translate(0, -s * 0.08);
            drawFitted(p, s, number, ink, QFont::Bold, 0.56);
            p.restore();
            QPainterPath bar;
            const double height = std::max(2.0, s * 0.13);
            bar.addRoundedRect(QRectF(s * 0.08, s - height - s * 0.04, s * 0.84, height), height / 2, height / 2);
            const bool lightInk = ink.lightnessF() > 0.5;
            QColor halo = lightInk ? QColor(0, 0, 0) : QColor(255, 255, 255);
            halo.setAlphaF(0.6f);
            p.setPen(QPen(halo, std::max(1.0, s / 16.0)));
            p.setBrush(ink);
            p.drawPath(bar);
        },
        side, side > 0 ? devicePixelRatio : 1.0);
}

}  // namespace hushnow::StatusIcon
