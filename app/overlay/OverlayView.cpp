#include "app/overlay/OverlayView.h"

#include "app/overlay/BreathingPulse.h"
#include "app/overlay/OverlayContent.h"
#include "app/overlay/OverlayPainting.h"
#include "app/overlay/TextShadow.h"
#include "app/settings/Settings.h"
#include "app/ui/style/Symbols.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>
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
    connect(&timer_, &QTimer::timeout, this, &OverlayView::refresh);
    // A changed setting shows at once, between refreshes, and in full.
    connect(&settings_, &Settings::aboutToChange, this, [this] {
        shownIsFresh_ = false;
        shown_.reset();
        update();
    });
}

void OverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shownAt_ = clock_.now();
    shownTint_ = -1;
    shown_.reset();
    shownIsFresh_ = false;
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
        const qreal dpr = devicePixelRatioF();
        const TextShadow shadow =
            TextShadow::make(layout_.message, layout_.messageRect, shadowRadius, shadowOffset, shadowOpacity, dpr);
        // The message and its shadow never change under one layout: they are
        // put together once, so a redraw is one image copy rather than large
        // glyphs and a blurred mask composited again.
        QRectF area = layout_.messageRect;
        if (!shadow.isNull())
            area |= QRectF(shadow.topLeft, QSizeF(shadow.image.size()) / shadow.image.devicePixelRatio());
        area = area.toAlignedRect();
        messageLayerAt_ = area.topLeft();
        messageLayer_ = QImage();
        if (!layout_.message.lines.isEmpty() && !area.isEmpty()) {
            messageLayer_ =
                QImage(static_cast<int>(std::ceil(area.width() * dpr)),
                       static_cast<int>(std::ceil(area.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
            messageLayer_.setDevicePixelRatio(dpr);
            messageLayer_.fill(Qt::transparent);
            QPainter p(&messageLayer_);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.translate(-area.topLeft());
            if (!shadow.isNull()) p.drawImage(shadow.topLeft, shadow.image);
            p.setFont(layout_.message.font);
            p.setPen(Qt::white);
            for (int i = 0; i < layout_.message.lines.size(); ++i) {
                const QRectF line(layout_.messageRect.left(),
                                  layout_.messageRect.top() + layout_.message.lineHeight * i,
                                  layout_.messageRect.width(), layout_.message.lineHeight);
                p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, layout_.message.lines[i]);
            }
        }
        layoutKey_ = key;
    }
    return layout_;
}

OverlayView::Frame OverlayView::frameAt(double now) {
    Frame f;
    const LevelSnapshot snapshot = source_.snapshot ? source_.snapshot() : LevelSnapshot{};
    f.content = OverlayContent::make(settings_, snapshot);
    tint_.setTarget(f.content.tint, now);
    // Compared as the backing store holds it: a glide step too small to
    // change a pixel changes nothing.
    shownTint_ = OverlayContent::steppedTint(tint_.value(now), shownTint_);
    f.backdrop = QColor::fromRgba(OverlayContent::backdropColor(shownTint_, f.content.backdropOpacity).rgba());
    f.handScale = BreathingPulse::scale(now - shownAt_);
    if (f.content.readout) {
        reductionFill_.setTarget(f.content.level, now);
        f.reductionFill = reductionFill_.value(now);
    }
    if (f.content.levelBlock) {
        levelFill_.setTarget(f.content.levelBlock->bar.levelFraction(), now);
        f.levelFill = levelFill_.value(now);
    }
    return f;
}

void OverlayView::refresh() {
    Frame next = frameAt(clock_.now());
    const std::optional<LayoutKey> keyBefore = layoutKey_;
    const OverlayLayout& layout = layoutFor(next.content);
    if (!shown_ || keyBefore != layoutKey_)
        lastRefreshRegion_ = rect();
    else
        lastRefreshRegion_ = changes(*shown_, next, layout);
    shown_ = std::move(next);
    shownIsFresh_ = true;
    if (!lastRefreshRegion_.isEmpty()) update(lastRefreshRegion_);
    emit refreshed();
}

QRegion OverlayView::changes(const Frame& from, const Frame& to, const OverlayLayout& layout) const {
    if (from.backdrop != to.backdrop) return rect();
    QRegion region;
    // A text is centred in its row and may be wider than it: its whole row.
    const auto row = [this](const QRectF& r) {
        return QRect(0, static_cast<int>(r.top()) - 4, width(), static_cast<int>(r.height()) + 9);
    };
    const auto around = [](const QRectF& r, double margin) {
        return r.adjusted(-margin, -margin, margin, margin).toAlignedRect();
    };
    if (from.handScale != to.handScale || from.content.handOpacity != to.content.handOpacity) {
        const double side = layout.hand.width() * BreathingPulse::largeScale;
        QRectF hand(0, 0, side, side);
        hand.moveCenter(layout.hand.center());
        region += around(hand, 0.1 * side);
    }
    if (from.content.readout && to.content.readout && layout.readout) {
        const auto &a = *from.content.readout, &b = *to.content.readout;
        if (a.overText != b.overText) region += row(layout.readout->overText);
        if (a.caption != b.caption) region += row(layout.readout->caption);
        if (from.reductionFill != to.reductionFill) region += around(layout.readout->bar, 2);
    } else if (from.content.readout.has_value() != to.content.readout.has_value()) {
        return rect();
    }
    if (from.content.levelBlock && to.content.levelBlock && layout.levelBlock) {
        const auto &a = *from.content.levelBlock, &b = *to.content.levelBlock;
        if (a.levelText != b.levelText || a.levelColor != b.levelColor) region += row(layout.levelBlock->levelText);
        if (a.detailText != b.detailText) region += row(layout.levelBlock->detailText);
        if (from.levelFill != to.levelFill || a.bar.threshold != b.bar.threshold || a.bar.floorDb != b.bar.floorDb)
            region += around(layout.levelBlock->bar, OverlayBar::markerWidth + 2);
    } else if (from.content.levelBlock.has_value() != to.content.levelBlock.has_value()) {
        return rect();
    }
    if (from.content.hint && to.content.hint && layout.hint) {
        if (from.content.hint->first != to.content.hint->first) region += row(layout.hint->first);
        if (from.content.hint->second != to.content.hint->second) region += row(layout.hint->second);
    } else if (from.content.hint.has_value() != to.content.hint.has_value()) {
        return rect();
    }
    return region;
}

void OverlayView::paintEvent(QPaintEvent* event) {
    // A paint no refresh asked for (the window shown or uncovered, a setting
    // changed) shows the latest state.
    if (!shown_ || !shownIsFresh_) shown_ = frameAt(clock_.now());
    shownIsFresh_ = false;
    // Painted on the thread pool's worker, so that the large antialiased
    // shapes (the hand, the bars) are filled there rather than split into
    // pool jobs one by one.
    const Frame& frame = *shown_;
    canvas_.paintRegion(*this, event->region(),
                        [this, &frame](QPainter& painter, const QRect& rect) { paint(painter, frame, QRegion(rect)); });
}

void OverlayView::paint(QPainter& painter, const Frame& frame, const QRegion& dirty) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const OverlayContent& content = frame.content;
    const OverlayLayout& layout = layoutFor(content);
    // Parts outside the repainted area are skipped; the painter is clipped
    // to it anyway.
    const auto needed = [&dirty](const QRectF& r) {
        return dirty.intersects(r.toAlignedRect().adjusted(-4, -4, 4, 4));
    };

    // 1. The backdrop replaces whatever the window held: it is the only
    //    translucent layer.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(dirty.boundingRect(), frame.backdrop);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // 2. The hand, breathing about its centre.
    if (needed(layout.hand.adjusted(-layout.hand.width() / 4, -layout.hand.height() / 4, layout.hand.width() / 4,
                                    layout.hand.height() / 4))) {
        painter.save();
        const double scale = frame.handScale;
        painter.translate(layout.hand.center());
        painter.scale(scale, scale);
        const QRectF box(-layout.hand.width() / 2, -layout.hand.height() / 2, layout.hand.width(),
                         layout.hand.height());
        Symbols::draw(painter, box, QString::fromLatin1(handSymbol), OverlayPainting::white(content.handOpacity),
                      OverlayLayout::handSize);
        painter.restore();
    }

    // 3. The message over its shadow.
    if (!messageLayer_.isNull() &&
        needed(QRectF(messageLayerAt_, QSizeF(messageLayer_.size()) / messageLayer_.devicePixelRatio())))
        painter.drawImage(messageLayerAt_, messageLayer_);

    // 4. The reduction readout.
    if (content.readout && layout.readout) {
        const auto& r = *layout.readout;
        if (needed(r.overText))
            drawText(painter, r.overText, OverlayLayout::overTextFont(), OverlayPainting::white(0.9),
                     content.readout->overText);
        if (needed(r.bar)) {
            OverlayPainting::capsule(painter, r.bar, OverlayPainting::white(0.18));
            const double fillWidth = frame.reductionFill * r.bar.width();
            if (fillWidth > 0) {
                const QRectF fill(r.bar.left(), r.bar.top(), fillWidth, r.bar.height());
                OverlayPainting::capsule(painter, fill, OverlayPainting::reductionGradient(fill));
            }
        }
        if (needed(r.caption))
            drawText(painter, r.caption, OverlayLayout::captionFont(), OverlayPainting::white(0.45),
                     content.readout->caption);
    }

    // 5. The level block.
    if (content.levelBlock && layout.levelBlock) {
        const auto& b = *layout.levelBlock;
        const auto& block = *content.levelBlock;
        if (needed(b.levelText))
            drawText(painter, b.levelText, OverlayLayout::levelTextFont(),
                     OverlayPainting::signalColor(block.levelColor), block.levelText);
        if (needed(b.detailText))
            drawText(painter, b.detailText, OverlayLayout::detailTextFont(), OverlayPainting::white(0.55),
                     block.detailText);
        if (needed(b.bar.adjusted(-OverlayBar::markerWidth, 0, OverlayBar::markerWidth, 0)))
            block.bar.paint(painter, b.bar, frame.levelFill);
    }

    // 6. The dismiss hint at the foot.
    if (content.hint && layout.hint) {
        if (needed(layout.hint->first))
            drawText(painter, layout.hint->first, OverlayLayout::hintFirstFont(), OverlayPainting::white(0.65),
                     content.hint->first);
        if (needed(layout.hint->second))
            drawText(painter, layout.hint->second, OverlayLayout::hintSecondFont(), OverlayPainting::white(0.4),
                     content.hint->second);
    }
}

}  // namespace hushnow
