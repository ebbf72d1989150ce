/*
 * Paints one display's sign and keeps it current by repainting only what changed. refresh() runs
 * on its own timer or, when the source can follow publishing, right after each audio publishing
 * that pacer_ lets through. It builds a Frame from the snapshot and settings (frameAt), gets the
 * cached layout (layoutFor) and compares against the frame shown (changes). It then asks for just
 * those rectangles, and paintEvent draws the stored frame in back-to-front layers. The kept texts
 * are shared state: changes() updates them while comparing, and keepTextsOf() catches up any it
 * skipped, both before the paint that uses them.
 */
#include "app/overlay/OverlayView.h"

#include "app/overlay/BreathingPulse.h"
#include "app/overlay/OverlayContent.h"
#include "app/overlay/OverlayPainting.h"
#include "app/overlay/TextShadow.h"
#include "app/settings/Settings.h"
#include "app/schedule/QuietMinutes.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace hushnow {
namespace {

// For a display of the layout's reference height.
constexpr double shadowRadius = 20;
constexpr QPointF shadowOffset(0, 6);
constexpr double shadowOpacity = 0.5;

// White at `opacity`, or pure white in the high-contrast look.
QColor ink(const OverlayContent& content, double opacity) {
    return OverlayPainting::white(content.highContrast ? 1 : opacity);
}

}  // namespace

// The pacer gets the refresh period and the publishing period in ms; a rate below 1 is raised to
// 1, so a zero rate cannot divide by zero. The kept texts start at unit 1, and layoutFor rescales
// them.
OverlayView::OverlayView(Settings& settings, OverlaySource source, const Clock& clock, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      source_(std::move(source)),
      clock_(clock),
      pacer_(1000.0 / refreshesPerSecond, 1000.0 / std::max(1.0, source_.publishesPerSecond)),
      overText_(OverlayLayout::overTextFont()),
      caption_(OverlayLayout::captionFont()),
      levelText_(OverlayLayout::levelTextFont()),
      detailText_(OverlayLayout::detailTextFont()),
      hintFirst_(OverlayLayout::hintFirstFont()),
      hintSecond_(OverlayLayout::hintSecondFont()),
      quiet_(OverlayLayout::overTextFont()) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    // A precise timer keeps the refresh period from being coarsened.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &OverlayView::timerFired);
    // A changed setting shows at once, between refreshes, and in full.
    connect(&settings_, &Settings::aboutToChange, this, [this] {
        // Dropping the shown frame makes the next paint build a fresh one instead of a diff.
        shownIsFresh_ = false;
        shown_.reset();
        update();
    });
}

void OverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // shownAt_ is the breathing pulse's time zero. The tint marker and the follower resets stop a
    // new showing from carrying the last one's state.
    shownAt_ = clock_.now();
    shownTint_ = -1;
    steadyTint_.reset();
    steadyHand_.reset();
    shown_.reset();
    shownIsFresh_ = false;
    paced_ = false;
    timer_.start(1000 / refreshesPerSecond);
    // Connected only once while shown; hideEvent drops the connection.
    if (source_.followPublishing && !publishing_)
        publishing_ = source_.followPublishing(this, [this] { publisherTicked(); });
}

void OverlayView::hideEvent(QHideEvent* event) {
    timer_.stop();
    // Without this, a hidden window would keep receiving publishing calls.
    disconnect(publishing_);
    publishing_ = {};
    QWidget::hideEvent(event);
}

void OverlayView::publisherTicked() {
    // A call that arrives after hiding is ignored.
    if (!isVisible()) return;
    if (!paced_) {
        // The publishing takes over from the clock, which now only watches
        // for it to stop.
        paced_ = true;
        pacer_.restart();
    }
    // The timer becomes a watchdog, pushed back on every publishing to two refresh periods plus
    // one publishing period (33 ms at 30 a second). It only fires if publishing stops.
    const int tickMs = static_cast<int>(1000.0 / std::max(1.0, source_.publishesPerSecond));
    timer_.start(2 * 1000 / refreshesPerSecond + tickMs);
    // Only the publishings pacer_.tick() accepts lead to a refresh.
    if (pacer_.tick()) refresh();
}

void OverlayView::timerFired() {
    if (paced_) {
        // Nothing publishes any more (listening stopped, a test): back to the clock.
        paced_ = false;
        timer_.start(1000 / refreshesPerSecond);
    }
    refresh();
}

const OverlayLayout& OverlayView::layoutFor(const OverlayContent& content) {
    // The high-contrast look and the pixel ratio are in the key even though positions ignore them,
    // because the cached message image depends on both.
    const LayoutKey key{size(),
                        content.message,
                        content.readout.has_value(),
                        content.levelBlock.has_value(),
                        content.hint.has_value(),
                        content.quiet.has_value(),
                        content.highContrast,
                        devicePixelRatioF()};
    if (layoutKey_ != key) {
        // A new layout means a new unit, so every kept text's font is rescaled with it.
        layout_ = OverlayLayout::make(QSizeF(size()), content);
        const double u = layout_.unit;
        overText_.setFont(OverlayLayout::overTextFont(u));
        caption_.setFont(OverlayLayout::captionFont(u));
        levelText_.setFont(OverlayLayout::levelTextFont(u));
        detailText_.setFont(OverlayLayout::detailTextFont(u));
        hintFirst_.setFont(OverlayLayout::hintFirstFont(u));
        hintSecond_.setFont(OverlayLayout::hintSecondFont(u));
        quiet_.setFont(OverlayLayout::overTextFont(u));
        const qreal dpr = devicePixelRatioF();
        // Black on black shows nothing: the high-contrast look has no shadow.
        const TextShadow shadow = content.highContrast
                                      ? TextShadow{}
                                      : TextShadow::make(layout_.message, layout_.messageRect, shadowRadius * u,
                                                         shadowOffset * u, shadowOpacity, dpr);
        // The message and its shadow never change under one layout: they are
        // put together once, so a redraw is one image copy rather than large
        // glyphs and a blurred mask composited again.
        QRectF area = layout_.messageRect;
        if (!shadow.isNull())
            area |= QRectF(shadow.topLeft, QSizeF(shadow.image.size()) / shadow.image.devicePixelRatio());
        // Rounded out to whole logical pixels so the image is drawn at an integer position.
        area = area.toAlignedRect();
        messageLayerAt_ = area.topLeft();
        messageLayer_ = QImage();
        // An empty message or area leaves the layer null, and paint() skips it.
        if (!layout_.message.lines.isEmpty() && !area.isEmpty()) {
            // Sized in device pixels: a 300-wide area at ratio 1.5 becomes 450 px.
            messageLayer_ =
                QImage(static_cast<int>(std::ceil(area.width() * dpr)),
                       static_cast<int>(std::ceil(area.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
            messageLayer_.setDevicePixelRatio(dpr);
            messageLayer_.fill(Qt::transparent);
            QPainter p(&messageLayer_);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // Shifts layout coordinates into the image, whose origin is messageLayerAt_.
            p.translate(-area.topLeft());
            if (!shadow.isNull()) p.drawImage(shadow.topLeft, shadow.image);
            p.setFont(layout_.message.font);
            p.setPen(Qt::white);
            for (int i = 0; i < layout_.message.lines.size(); ++i) {
                // Each line gets its own row lineHeight tall, stacked down from the message rect's
                // top.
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
    // Without a snapshot function, the sign shows a default snapshot.
    const LevelSnapshot snapshot = source_.snapshot ? source_.snapshot() : LevelSnapshot{};
    f.content = OverlayContent::make(settings_, snapshot);
    if (settings_.showQuietOnOverlay() && source_.quietSeconds)
        f.content.quiet = QuietMinutes::signText(source_.quietSeconds(), settings_.quietGoalMinutes());
    // The tint goes through steadyTint_ and then tint_, which glides toward it over time; the hand
    // opacity goes through steadyHand_ only.
    tint_.setTarget(steadyTint_.follow(f.content.tint, now), now);
    f.content.handOpacity = steadyHand_.follow(f.content.handOpacity, now);
    // Compared as the backing store holds it: a glide step too small to
    // change a pixel changes nothing.
    shownTint_ = OverlayContent::steppedTint(tint_.value(now), shownTint_);
    // Round-tripping through rgba() keeps 8-bit values only, so changes() sees equal colours for
    // glide steps smaller than a pixel step.
    f.backdrop = f.content.highContrast
                     ? QColor(Qt::black)
                     : QColor::fromRgba(OverlayContent::backdropColor(shownTint_, f.content.backdropOpacity).rgba());
    // handScale is compared in changes(), so it is stepped against the hand's size in device
    // pixels first.
    f.handScale =
        HandImages::steppedScale(BreathingPulse::scale(now - shownAt_),
                                 OverlayLayout::handSize * OverlayLayout::unitFor(QSizeF(size())), devicePixelRatioF());
    // A bar's fill glides only while its part is shown.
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
    // Taken before layoutFor(), which overwrites layoutKey_. A new key means everything may have
    // moved, so the whole window repaints.
    const std::optional<LayoutKey> keyBefore = layoutKey_;
    const OverlayLayout& layout = layoutFor(next.content);
    if (!shown_ || keyBefore != layoutKey_)
        lastRefreshRegion_ = rect();
    else
        lastRefreshRegion_ = changes(*shown_, next, layout);
    // changes() has already updated the texts it compared; this also covers the texts it skipped
    // on a whole-window repaint.
    keepTextsOf(next.content);
    shown_ = std::move(next);
    // Tells paintEvent to draw this frame as it is, rather than build another.
    shownIsFresh_ = true;
    if (!lastRefreshRegion_.isEmpty()) update(lastRefreshRegion_);
    emit refreshed();
}

void OverlayView::keepTextsOf(const OverlayContent& content) {
    if (content.readout) {
        overText_.set(content.readout->overText);
        caption_.set(content.readout->caption);
    }
    if (content.levelBlock) {
        levelText_.set(content.levelBlock->shownLevelText());
        detailText_.set(content.levelBlock->detailText);
    }
    if (content.hint) {
        hintFirst_.set(content.hint->first);
        hintSecond_.set(content.hint->second);
    }
    if (content.quiet) quiet_.set(*content.quiet);
}

QRect OverlayView::rowSpan(const QRectF& reach, const QRectF& row) const {
    // Slack around the text for antialiasing and rounding: 4 px above, 5 below, 2 wider, clipped
    // to the widget.
    return QRect(static_cast<int>(std::floor(reach.left())), static_cast<int>(row.top()) - 4,
                 static_cast<int>(std::ceil(reach.width())) + 2, static_cast<int>(row.height()) + 9)
        .intersected(rect());
}

QRegion OverlayView::textChange(KeptText& kept, const QString& to, const QRectF& row) const {
    if (kept.text() == to) return {};
    // The old and new ink rects are joined, so the old glyphs are erased and the new ones drawn in
    // one pass. The kept text is updated as a side effect.
    const QRectF before = kept.inkRect(row);
    kept.set(to);
    return rowSpan(before | kept.inkRect(row), row);
}

QRegion OverlayView::changes(const Frame& from, const Frame& to, const OverlayLayout& layout) {
    // The backdrop fills every pixel, so any change to it repaints everything.
    if (from.backdrop != to.backdrop) return rect();
    QRegion region;
    const auto around = [](const QRectF& r, double margin) {
        return r.adjusted(-margin, -margin, margin, margin).toAlignedRect();
    };
    if (from.handScale != to.handScale || from.content.handOpacity != to.content.handOpacity) {
        // The hand is bounded at its largest breathing scale with a 10% margin, so every scale in
        // between fits.
        const double side = layout.hand.width() * BreathingPulse::largeScale;
        QRectF hand(0, 0, side, side);
        hand.moveCenter(layout.hand.center());
        region += around(hand, 0.1 * side);
    }
    if (from.content.readout && to.content.readout && layout.readout) {
        const auto& b = *to.content.readout;
        region += textChange(overText_, b.overText, layout.readout->overText);
        region += textChange(caption_, b.caption, layout.readout->caption);
        if (from.reductionFill != to.reductionFill) region += around(layout.readout->bar, 2);
    } else if (from.content.readout.has_value() != to.content.readout.has_value()) {
        // A part appearing or vanishing repaints the whole window.
        return rect();
    }
    if (from.content.levelBlock && to.content.levelBlock && layout.levelBlock) {
        const auto &a = *from.content.levelBlock, &b = *to.content.levelBlock;
        region += textChange(levelText_, b.shownLevelText(), layout.levelBlock->levelText);
        // Words that stayed but changed colour: where they reach.
        if (a.levelColor != b.levelColor)
            region += rowSpan(levelText_.inkRect(layout.levelBlock->levelText), layout.levelBlock->levelText);
        region += textChange(detailText_, b.detailText, layout.levelBlock->detailText);
        // A changed threshold or floor moves marks on the bar, so these also repaint it.
        if (from.levelFill != to.levelFill || a.bar.threshold != b.bar.threshold || a.bar.floorDb != b.bar.floorDb)
            // The high-contrast marker stands out half the bar's height.
            region += around(layout.levelBlock->bar,
                             std::max(OverlayBar::markerWidth, layout.levelBlock->bar.height() / 2) + 2);
    } else if (from.content.levelBlock.has_value() != to.content.levelBlock.has_value()) {
        return rect();
    }
    if (from.content.hint && to.content.hint && layout.hint) {
        region += textChange(hintFirst_, to.content.hint->first, layout.hint->first);
        region += textChange(hintSecond_, to.content.hint->second, layout.hint->second);
    } else if (from.content.hint.has_value() != to.content.hint.has_value()) {
        return rect();
    }
    if (from.content.quiet && to.content.quiet && layout.quiet) {
        region += textChange(quiet_, *to.content.quiet, *layout.quiet);
    } else if (from.content.quiet.has_value() != to.content.quiet.has_value()) {
        return rect();
    }
    return region;
}

void OverlayView::paintEvent(QPaintEvent* event) {
    // A paint no refresh asked for (the window shown or uncovered, a setting
    // changed) shows the latest state.
    if (!shown_ || !shownIsFresh_) {
        shown_ = frameAt(clock_.now());
        keepTextsOf(shown_->content);
    }
    // Cleared so that the next paint no refresh asked for builds a fresh frame.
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
        // The 4 px slack matches rowSpan's margins, so a text touching the dirty edge is still
        // drawn.
        return dirty.intersects(r.toAlignedRect().adjusted(-4, -4, 4, 4));
    };

    // 1. The backdrop replaces whatever the window held: it is the only
    //    translucent layer.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode writes the backdrop's alpha as is, rather than blending it over the old pixels,
    // so the translucency does not build up over repeated repaints.
    painter.fillRect(dirty.boundingRect(), frame.backdrop);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // 2. The hand, breathing about its centre.
    if (needed(layout.hand.adjusted(-layout.hand.width() / 4, -layout.hand.height() / 4, layout.hand.width() / 4,
                                    layout.hand.height() / 4))) {
        hand_.draw(painter, layout.hand, frame.handScale, content.handOpacity, layout.hand.width());
    }

    // 3. The message over its shadow.
    if (!messageLayer_.isNull() &&
        needed(QRectF(messageLayerAt_, QSizeF(messageLayer_.size()) / messageLayer_.devicePixelRatio())))
        painter.drawImage(messageLayerAt_, messageLayer_);

    // The quiet minutes, praise under the message.
    if (content.quiet && layout.quiet && needed(quiet_.inkRect(*layout.quiet)))
        quiet_.draw(painter, *layout.quiet,
                    content.highContrast ? ink(content, 1) : OverlayPainting::signalColor(ThemeColor::green));

    // 4. The reduction readout.
    if (content.readout && layout.readout) {
        const auto& r = *layout.readout;
        if (needed(overText_.inkRect(r.overText))) overText_.draw(painter, r.overText, ink(content, 0.9));
        if (needed(r.bar)) {
            if (content.highContrast)
                OverlayPainting::outlinedCapsule(painter, r.bar);
            else
                OverlayPainting::capsule(painter, r.bar, OverlayPainting::white(0.18));
            // Fraction times track width: 0.5 on a 420-wide bar fills 210.
            const double fillWidth = frame.reductionFill * r.bar.width();
            if (fillWidth > 0) {
                const QRectF fill(r.bar.left(), r.bar.top(), fillWidth, r.bar.height());
                OverlayPainting::capsule(
                    painter, fill,
                    content.highContrast ? QBrush(Qt::white) : QBrush(OverlayPainting::reductionGradient(fill)));
            }
        }
        if (needed(caption_.inkRect(r.caption))) caption_.draw(painter, r.caption, ink(content, 0.45));
    }

    // 5. The level block.
    if (content.levelBlock && layout.levelBlock) {
        const auto& b = *layout.levelBlock;
        const auto& block = *content.levelBlock;
        if (needed(levelText_.inkRect(b.levelText)))
            levelText_.draw(painter, b.levelText,
                            content.highContrast ? ink(content, 1) : OverlayPainting::signalColor(block.levelColor));
        if (needed(detailText_.inkRect(b.detailText))) detailText_.draw(painter, b.detailText, ink(content, 0.55));
        // Room for the marker, which stands out half the bar's height plus a pixel.
        const double reach = b.bar.height() / 2 + 1;
        if (needed(b.bar.adjusted(-OverlayBar::markerWidth, -reach, OverlayBar::markerWidth, reach))) {
            if (content.highContrast)
                block.bar.paintHighContrast(painter, b.bar, frame.levelFill);
            else
                block.bar.paint(painter, b.bar, frame.levelFill);
        }
    }

    // 6. The dismiss hint at the foot.
    if (content.hint && layout.hint) {
        // The hint's two lines use different opacities, so the second reads as secondary.
        if (needed(hintFirst_.inkRect(layout.hint->first)))
            hintFirst_.draw(painter, layout.hint->first, ink(content, 0.65));
        if (needed(hintSecond_.inkRect(layout.hint->second)))
            hintSecond_.draw(painter, layout.hint->second, ink(content, 0.4));
    }
}

}  // namespace hushnow
