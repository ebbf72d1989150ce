/*
 * Draws three level meters side by side, each a name, a number and a bar, with a range caption
 * below unless compact. setFrame stores the levels and invalidates only the number or bar areas
 * whose look changed. paint redraws just the parts the exposed region reaches, using the same
 * geometry functions, so invalidated and painted areas match. Font measures are taken once in the
 * constructor.
 */
#include "app/ui/graphs/BandMetersRow.h"

#include "app/ui/style/Theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace hushnow {

namespace {

constexpr double lineGap = 3;

struct Meter {
    const char* name;
    ThemeColor color;
    const char* caption;
};

constexpr Meter meters[3] = {
    {"Low", ThemeColor::blue, "20 Hz to 250 Hz"},
    {"Voice", ThemeColor::green, "250 Hz to 4 kHz"},
    {"High", ThemeColor::purple, "4 kHz up"},
};

QFont nameFont() { return Theme::font(TextStyle::caption, QFont::Medium); }
QFont valueFont() { return Theme::monospacedFont(TextStyle::caption2); }
QFont captionFont() { return Theme::systemFont(9); }

}  // namespace

BandMetersRow::BandMetersRow(QWidget* parent)
    : QWidget(parent),
      lineHeight_(QFontMetricsF(nameFont()).height()),
      captionHeight_(QFontMetricsF(captionFont()).height()),
      valueWidth_(QFontMetricsF(valueFont()).horizontalAdvance(QStringLiteral("-120")) + 2) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < 3; ++i)
        nameWidths_[i] = QFontMetricsF(nameFont()).horizontalAdvance(QString::fromLatin1(meters[i].name)) + 2;
}

// Linear from −80 dB (0) to 0 dB (1): −20 dB gives (−20 + 80) / 80 = 0.75. NaN gives an empty bar,
// and values outside the range are clamped.
double BandMetersRow::fraction(double levelDb) {
    if (std::isnan(levelDb)) return 0;
    return std::clamp((levelDb + 80) / 80, 0.0, 1.0);
}

QString BandMetersRow::valueText(double levelDb) {
    // At or below −119 dB, which includes silentDb, the meter reads "--". Above that it rounds to
    // whole dB, so −3.4 shows "-3".
    if (levelDb <= -119) return QStringLiteral("--");
    return QString::asprintf("%.0f", levelDb);
}

void BandMetersRow::setFrame(const std::optional<SpectrumFrame>& frame) {
    // No frame counts as silence in all three bands.
    const double next[3] = {frame ? frame->lowDb : silentDb, frame ? frame->voiceDb : silentDb,
                            frame ? frame->highDb : silentDb};
    double* const shown[3] = {&lowDb_, &voiceDb_, &highDb_};
    // Only what changes on screen is repainted: a number that reads
    // differently, a bar that ends elsewhere. The names and captions stay.
    const QSizeF area(size());
    for (int i = 0; i < 3; ++i) {
        const double before = *shown[i];
        *shown[i] = next[i];
        // Comparing the shown text and fraction, not raw dB, means a change that looks the same
        // repaints nothing. The 1 px margin takes in antialiased edges.
        if (valueText(before) != valueText(next[i])) update(valueRect(i, area).toAlignedRect().adjusted(-1, -1, 1, 1));
        if (fraction(before) != fraction(next[i])) update(trackRect(i, area).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void BandMetersRow::setCompact(bool compact) {
    compact_ = compact;
    updateGeometry();
    update();
}

QSize BandMetersRow::sizeHint() const {
    // Height is text line, gap and bar, plus gap and caption unless compact.
    double h = lineHeight_ + lineGap + (compact_ ? 6 : 8);
    if (!compact_) h += lineGap + captionHeight_;
    return {348, static_cast<int>(std::ceil(h))};
}

double BandMetersRow::columnLeft(int index, double width) const { return index * (columnWidth(width) + spacing()); }

// Three equal columns share what two gaps leave, never below zero. Example: 348 px wide with 14 px
// gaps gives (348 − 28) / 3 ≈ 106.7.
double BandMetersRow::columnWidth(double width) const { return std::max((width - 2 * spacing()) / 3, 0.0); }

double BandMetersRow::spacing() const { return compact_ ? 8 : 14; }

QRectF BandMetersRow::textLine(int index, QSizeF size) const {
    return {columnLeft(index, size.width()), 0, columnWidth(size.width()), lineHeight_};
}

QRectF BandMetersRow::valueRect(int index, QSizeF size) const {
    // The widest number a meter shows, at the right end of its text line.
    const QRectF line = textLine(index, size);
    // A narrow column shrinks the number's area to the line's width.
    const double width = std::min(valueWidth_, line.width());
    return {line.right() - width, line.top(), width, line.height()};
}

QRectF BandMetersRow::trackRect(int index, QSizeF size) const {
    const QRectF line = textLine(index, size);
    return {line.left(), line.bottom() + lineGap, line.width(), compact_ ? 6.0 : 8.0};
}

void BandMetersRow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paint(p, QSizeF(size()), event->region());
}

void BandMetersRow::paint(QPainter& p, QSizeF size) const {
    // Treats the whole size, grown by 1 px like reached's margin, as exposed, so every part is
    // painted.
    paint(p, size, QRegion(QRect(QPoint(0, 0), size.toSize()).adjusted(-1, -1, 1, 1)));
}

void BandMetersRow::paint(QPainter& p, QSizeF size, const QRegion& exposed) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const double values[3] = {lowDb_, voiceDb_, highDb_};
    const QColor secondary = Theme::color(ThemeColor::secondary, pal);
    // Shaping text is the costly part, so what the repaint does not reach is skipped.
    auto reached = [&](const QRectF& r) { return exposed.intersects(r.toAlignedRect().adjusted(-1, -1, 1, 1)); };

    for (int i = 0; i < 3; ++i) {
        const QRectF line = textLine(i, size);
        if (reached(QRectF(line.left(), line.top(), nameWidths_[i], line.height()))) {
            p.setFont(nameFont());
            p.setPen(Theme::color(ThemeColor::primary, pal));
            labels_.draw(p, line, QString::fromLatin1(meters[i].name), Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (reached(valueRect(i, size))) {
            p.setFont(valueFont());
            p.setPen(secondary);
            labels_.draw(p, line, valueText(values[i]), Qt::AlignRight | Qt::AlignVCenter);
        }

        const QRectF track = trackRect(i, size);
        if (reached(track)) {
            QPainterPath trackPath;
            trackPath.addRoundedRect(track, 2, 2);
            p.fillPath(trackPath, Theme::color(ThemeColor::primary, pal, 0.08));
            // Example: −40 dB on a 100 px track fills 0.5 × 100 = 50 px.
            const double filled = fraction(values[i]) * track.width();
            if (filled > 0) {
                QPainterPath bar;
                // The corner radius shrinks to half the filled width, so a very short bar stays
                // rounded.
                bar.addRoundedRect(QRectF(track.left(), track.top(), filled, track.height()), std::min(2.0, filled / 2),
                                   2);
                p.fillPath(bar, Theme::color(meters[i].color, pal, 0.8));
            }
        }
        const QRectF caption(track.left(), track.bottom() + lineGap, track.width(), captionHeight_);
        // Compact mode skips the caption, as sizeHint leaves no room for it.
        if (!compact_ && reached(caption)) {
            p.setFont(captionFont());
            p.setPen(secondary);
            labels_.draw(p, caption, QString::fromLatin1(meters[i].caption), Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
}

}  // namespace hushnow
