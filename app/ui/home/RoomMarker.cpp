#include "app/ui/home/RoomMarker.h"

#include "app/ui/style/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hushnow {

namespace {

constexpr double silenceDb = -119;
constexpr double floorDb = -72;
// The label's box (12 high, centred 7 above the line) starts this far above it.
constexpr double labelAboveLine = 13;

}  // namespace

RoomMarker::RoomMarker(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

std::optional<double> RoomMarker::markerY(double envelopeDb, double height) {
    if (!(envelopeDb > silenceDb)) return std::nullopt;
    if (envelopeDb <= floorDb) return height;
    return height * (1 - (std::min(envelopeDb, 0.0) - floorDb) / -floorDb);
}

QColor RoomMarker::ink(const QPalette& palette) { return Theme::color(ThemeColor::primary, palette); }

void RoomMarker::setEnvelopeDb(double envelopeDb) {
    // Repaint only when the line moves by a pixel or comes and goes.
    const auto before = markerY(envelopeDb_, height());
    const auto after = markerY(envelopeDb, height());
    envelopeDb_ = envelopeDb;
    if (before.has_value() == after.has_value() && (!before || std::abs(*before - *after) < 0.5)) return;
    // Only the strips the line and its label leave and enter: the preview
    // under them is repainted there alone.
    if (before) update(strip(*before));
    if (after) update(strip(*after));
}

QRect RoomMarker::strip(double y) const {
    const int top = static_cast<int>(std::floor(y - labelAboveLine - 1));
    const int bottom = static_cast<int>(std::ceil(y + 2));
    return QRect(0, top, width(), bottom - top);
}

void RoomMarker::paintEvent(QPaintEvent*) {
    const auto y = markerY(envelopeDb_, height());
    if (!y) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The text's own ink, softened: it stands out from the card in light and dark alike.
    const QColor text = ink(palette());
    p.setPen(Theme::dashedPen(Theme::withOpacity(text, lineOpacity), 1, 2, 4));
    p.drawLine(QPointF(0, *y), QPointF(width(), *y));
    p.setFont(Theme::systemFont(8));
    p.setPen(Theme::withOpacity(text, labelOpacity));
    label_.draw(p, QRectF(0, *y - labelAboveLine, 60, 12), QStringLiteral("room now"));
}

}  // namespace hushnow
