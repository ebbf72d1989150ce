#include "app/ui/graphs/BandMetersRow.h"

#include "app/ui/style/Theme.h"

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

BandMetersRow::BandMetersRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double BandMetersRow::fraction(double levelDb) {
    if (std::isnan(levelDb)) return 0;
    return std::clamp((levelDb + 80) / 80, 0.0, 1.0);
}

QString BandMetersRow::valueText(double levelDb) {
    if (levelDb <= -119) return QStringLiteral("--");
    return QString::asprintf("%.0f", levelDb);
}

void BandMetersRow::setFrame(const std::optional<SpectrumFrame>& frame) {
    lowDb_ = frame ? frame->lowDb : silentDb;
    voiceDb_ = frame ? frame->voiceDb : silentDb;
    highDb_ = frame ? frame->highDb : silentDb;
    update();
}

void BandMetersRow::setCompact(bool compact) {
    compact_ = compact;
    updateGeometry();
    update();
}

QSize BandMetersRow::sizeHint() const {
    const double line = QFontMetricsF(nameFont()).height();
    double h = line + lineGap + (compact_ ? 6 : 8);
    if (!compact_) h += lineGap + QFontMetricsF(captionFont()).height();
    return {348, static_cast<int>(std::ceil(h))};
}

void BandMetersRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QSizeF(size()));
}

void BandMetersRow::paint(QPainter& p, QSizeF size) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const double spacing = compact_ ? 8 : 14;
    const double columnWidth = std::max((size.width() - 2 * spacing) / 3, 0.0);
    const double line = QFontMetricsF(nameFont()).height();
    const double barHeight = compact_ ? 6 : 8;
    const double values[3] = {lowDb_, voiceDb_, highDb_};
    const QColor secondary = Theme::color(ThemeColor::secondary, pal);

    for (int i = 0; i < 3; ++i) {
        const double left = i * (columnWidth + spacing);
        const QRectF textLine(left, 0, columnWidth, line);
        p.setFont(nameFont());
        p.setPen(Theme::color(ThemeColor::primary, pal));
        p.drawText(textLine, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(meters[i].name));
        p.setFont(valueFont());
        p.setPen(secondary);
        p.drawText(textLine, Qt::AlignRight | Qt::AlignVCenter, valueText(values[i]));

        const QRectF track(left, line + lineGap, columnWidth, barHeight);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, 2, 2);
        p.fillPath(trackPath, Theme::color(ThemeColor::primary, pal, 0.08));
        const double filled = fraction(values[i]) * columnWidth;
        if (filled > 0) {
            QPainterPath bar;
            bar.addRoundedRect(QRectF(left, track.top(), filled, barHeight), std::min(2.0, filled / 2), 2);
            p.fillPath(bar, Theme::color(meters[i].color, pal, 0.8));
        }
        if (!compact_) {
            p.setFont(captionFont());
            p.setPen(secondary);
            p.drawText(QRectF(left, track.bottom() + lineGap, columnWidth, QFontMetricsF(captionFont()).height()),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(meters[i].caption));
        }
    }
}

}  // namespace hushnow
