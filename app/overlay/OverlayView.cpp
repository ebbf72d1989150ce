#include "app/overlay/OverlayView.h"

#include "app/overlay/BreathingPulse.h"
#include "app/overlay/OverlayContent.h"
#include "app/overlay/OverlayPainting.h"
#include "app/settings/Settings.h"
#include "app/ui/style/Symbols.h"

#include <QPainter>
#include <QPaintEvent>

#include <utility>

namespace hushnow {
namespace {

constexpr double shadowRadius = 20;
constexpr QPointF shadowOffset(0, 6);
constexpr double shadowOpacity = 0.5;

void drawText(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color, const QString& text) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, text);
}

}  // namespace

OverlayView::OverlayView(Settings& settings, OverlaySource source, const Clock& clock, QWidget* parent)
    : QWidget(parent), settings_(settings), source_(std::move(source)), clock_(clock) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    timer_.setInterval(1000 / refreshesPerSecond);
    connect(&timer_, &QTimer::timeout, this, [this] {
        emit refreshed();
        update();
    });
    // A changed setting shows at once, between refreshes.
    connect(&settings_, &Settings::aboutToChange, this, qOverload<>(&QWidget::update));
}

void OverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shownAt_ = clock_.now();
    timer_.start();
}

void OverlayView::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

const OverlayLayout& OverlayView::layoutFor(const OverlayContent& content) {
    const LayoutKey key{size(),
                        content.message,
                        content.readout.has_value(),
                        content.levelBlock.has_value(),
                        content.hint.has_value(),
                        devicePixelRatioF()};
    if (layoutKey_ != key) {
        layout_ = OverlayLayout::make(QSizeF(size()), content);
        shadow_ = TextShadow::make(layout_.message, layout_.messageRect, shadowRadius, shadowOffset, shadowOpacity,
                                   devicePixelRatioF());
        layoutKey_ = key;
    }
    return layout_;
}

void OverlayView::paintEvent(QPaintEvent*) {
    const LevelSnapshot snapshot = source_.snapshot ? source_.snapshot() : LevelSnapshot{};
    const OverlayContent content = OverlayContent::make(settings_, snapshot);
    QPainter painter(this);
    paint(painter, content, clock_.now());
}

void OverlayView::paint(QPainter& painter, const OverlayContent& content, double now) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const OverlayLayout& layout = layoutFor(content);

    // 1. The backdrop replaces whatever the window held: it is the only
    //    translucent layer.
    tint_.setTarget(content.tint, now);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), OverlayContent::backdropColor(tint_.value(now), content.backdropOpacity));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // 2. The hand, breathing about its centre.
    {
        painter.save();
        const double scale = BreathingPulse::scale(now - shownAt_);
        painter.translate(layout.hand.center());
        painter.scale(scale, scale);
        const QRectF box(-layout.hand.width() / 2, -layout.hand.height() / 2, layout.hand.width(),
                         layout.hand.height());
        Symbols::draw(painter, box, QString::fromLatin1(handSymbol), OverlayPainting::white(content.handOpacity),
                      OverlayLayout::handSize);
        painter.restore();
    }

    // 3. The message over its shadow.
    if (!shadow_.isNull()) painter.drawImage(shadow_.topLeft, shadow_.image);
    painter.setFont(layout.message.font);
    painter.setPen(Qt::white);
    for (int i = 0; i < layout.message.lines.size(); ++i) {
        const QRectF line(layout.messageRect.left(), layout.messageRect.top() + layout.message.lineHeight * i,
                          layout.messageRect.width(), layout.message.lineHeight);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, layout.message.lines[i]);
    }

    // 4. The reduction readout.
    if (content.readout && layout.readout) {
        const auto& r = *layout.readout;
        drawText(painter, r.overText, OverlayLayout::overTextFont(), OverlayPainting::white(0.9),
                 content.readout->overText);
        OverlayPainting::capsule(painter, r.bar, OverlayPainting::white(0.18));
        reductionFill_.setTarget(content.level, now);
        const double fillWidth = reductionFill_.value(now) * r.bar.width();
        if (fillWidth > 0) {
            const QRectF fill(r.bar.left(), r.bar.top(), fillWidth, r.bar.height());
            OverlayPainting::capsule(painter, fill, OverlayPainting::reductionGradient(fill));
        }
        drawText(painter, r.caption, OverlayLayout::captionFont(), OverlayPainting::white(0.45),
                 content.readout->caption);
    }

    // 5. The level block.
    if (content.levelBlock && layout.levelBlock) {
        const auto& b = *layout.levelBlock;
        const auto& block = *content.levelBlock;
        drawText(painter, b.levelText, OverlayLayout::levelTextFont(), OverlayPainting::signalColor(block.levelColor),
                 block.levelText);
        drawText(painter, b.detailText, OverlayLayout::detailTextFont(), OverlayPainting::white(0.55),
                 block.detailText);
        levelFill_.setTarget(block.bar.levelFraction(), now);
        block.bar.paint(painter, b.bar, levelFill_.value(now));
    }

    // 6. The dismiss hint at the foot.
    if (content.hint && layout.hint) {
        drawText(painter, layout.hint->first, OverlayLayout::hintFirstFont(), OverlayPainting::white(0.65),
                 content.hint->first);
        drawText(painter, layout.hint->second, OverlayLayout::hintSecondFont(), OverlayPainting::white(0.4),
                 content.hint->second);
    }
}

}  // namespace hushnow
