/*
 * Draws the side-chain band's two corners as vertical posts over a log-frequency axis and turns
 * sideways drags into new corner settings. Post positions are read from Settings on each paint, so
 * the widget keeps no copy of the corners and repaints on their change signals. A press picks the
 * nearer post, a move past the drag distance starts writing frequencies through dragTo, and a
 * release ends the gesture.
 */
#include "app/ui/sheets/CornerPosts.h"

#include "app/settings/Settings.h"
#include "app/ui/sheets/SidechainCorners.h"
#include "app/ui/style/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace hushnow {

namespace {

constexpr double lineWidth = 2;
constexpr double dotSize = 11;
constexpr double lift = 4;

// Below 1 kHz the text is whole hertz, otherwise kilohertz with one decimal: 440 gives "440", 1500
// gives "1.5k".
QString frequencyText(double hz) {
    return hz < 1000 ? QString::asprintf("%.0f", hz) : QString::asprintf("%.1fk", hz / 1000);
}

}  // namespace

CornerPosts::CornerPosts(Settings& settings, double minHz, double maxHz, QWidget* parent)
    : QWidget(parent), settings_(settings), minHz_(minHz), maxHz_(maxHz) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::SizeHorCursor);
    connect(&settings_, &Settings::sidechainHighpassHzChanged, this, qOverload<>(&QWidget::update));
    connect(&settings_, &Settings::sidechainLowpassHzChanged, this, qOverload<>(&QWidget::update));
}

double CornerPosts::postX(Post post) const {
    const double hz = post == Post::lowCut ? settings_.sidechainHighpassHz() : settings_.sidechainLowpassHz();
    return SidechainCorners::position(hz, width(), minHz_, maxHz_);
}

void CornerPosts::dragTo(Post post, double x) {
    const double f = SidechainCorners::frequencyAt(x, width(), minHz_, maxHz_);
    // The other corner is passed in so the moved one stays a factor of 1.2 away from it. For
    // example, a low cut dragged to 5000 Hz with the high cut at 3000 Hz first becomes 2500 Hz,
    // before the range is applied.
    if (post == Post::lowCut)
        settings_.setSidechainHighpassHz(SidechainCorners::lowCut(f, settings_.sidechainLowpassHz()));
    else
        settings_.setSidechainLowpassHz(SidechainCorners::highCut(f, settings_.sidechainHighpassHz()));
}

void CornerPosts::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPost(p, Post::lowCut);
    paintPost(p, Post::highCut);
}

void CornerPosts::paintPost(QPainter& p, Post post) const {
    const QPalette& pal = palette();
    const double x = postX(post);
    const double h = height();
    const QColor accent = Theme::color(ThemeColor::accent, pal);
    p.fillRect(QRectF(x - lineWidth / 2, 0, lineWidth, h), Theme::withOpacity(accent, 0.9));

    // The dot, the frequency on a capsule and the label, stacked from the top.
    double y = -lift;
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QRectF(x - dotSize / 2, y + 2 * lift, dotSize, dotSize));
    // With lift 4 and a dot of 11, the dot spans 4 to 15 and y becomes 17, which leaves a 2 px gap
    // above the capsule.
    y += 2 * lift + dotSize + 2;

    const QFont valueFont = Theme::monospacedSystemFont(9);
    const QString value =
        frequencyText(post == Post::lowCut ? settings_.sidechainHighpassHz() : settings_.sidechainLowpassHz());
    const QFontMetricsF vm(valueFont);
    const QRectF capsule(x - (vm.horizontalAdvance(value) + 8) / 2, y, vm.horizontalAdvance(value) + 8,
                         vm.height() + 2);
    p.setBrush(Theme::withOpacity(accent, 0.85));
    p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    p.setPen(Qt::white);
    p.setFont(valueFont);
    p.drawText(capsule, Qt::AlignCenter, value);
    y = capsule.bottom() + 2;

    const QFont labelFont = Theme::systemFont(8);
    const QString label = post == Post::lowCut ? QStringLiteral("low cut") : QStringLiteral("high cut");
    p.setFont(labelFont);
    p.setPen(Theme::color(ThemeColor::secondary, pal));
    p.drawText(QRectF(x - postWidth / 2, y, postWidth, QFontMetricsF(labelFont).height()), Qt::AlignCenter, label);
}

void CornerPosts::mousePressEvent(QMouseEvent* event) {
    const double x = event->position().x();
    pressed_ = -1;
    dragging_ = false;
    // The nearer post wins where the two overlap.
    double best = postWidth / 2;
    for (Post post : {Post::lowCut, Post::highCut}) {
        const double d = std::abs(x - postX(post));
        // Because the test is <=, a press exactly between overlapping posts goes to the high cut,
        // which is checked second. A press more than 30 px from both posts is ignored, so the
        // graph beneath can take it.
        if (d <= best) {
            best = d;
            pressed_ = static_cast<int>(post);
        }
    }
    if (pressed_ < 0) {
        event->ignore();
        return;
    }
    pressX_ = x;
    event->accept();
}

void CornerPosts::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ < 0) return;
    const double x = event->position().x();
    // Once a drag starts it latches, so moving back within 10 px of the press keeps dragging.
    if (!dragging_ && std::abs(x - pressX_) < dragDistance) return;
    dragging_ = true;
    dragTo(static_cast<Post>(pressed_), x);
}

void CornerPosts::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = -1;
    dragging_ = false;
}

}  // namespace hushnow
