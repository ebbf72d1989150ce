#pragma once

#include "app/overlay/HandImages.h"
#include "app/overlay/KeptText.h"
#include "app/overlay/LinearTransition.h"
#include "app/overlay/OverlayLayout.h"
#include "app/overlay/OverlaySource.h"
#include "app/overlay/OverlayContent.h"
#include "app/overlay/TurnLimit.h"
#include "app/platform/Clock.h"
#include "app/ui/style/TickPacer.h"
#include "app/ui/style/WorkerCanvas.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace hushnow {

class Settings;

// The sign itself, filling one display: a dark backdrop that reddens with the
// would-be gain reduction, the breathing raised hand, the message, and as the
// settings choose the reduction readout, the level block and the dismiss
// hint. While on screen the view reads the monitor 15 times a second, right
// after every other publishing (on a clock of its own when nothing
// publishes), and redraws what changed since the last refresh: the hand as it
// breathes, a text whose words changed (where its old and new words reach),
// a bar that moved, and the whole display only when the backdrop's colour
// changed (in steps too small to see). Off screen it does nothing.
class OverlayView : public QWidget {
    Q_OBJECT

public:
    OverlayView(Settings& settings, OverlaySource source, const Clock& clock = Clock::system(),
                QWidget* parent = nullptr);

    static constexpr int refreshesPerSecond = 15;
    static constexpr const char* handSymbol = "hand.raised.fill";

    bool isRefreshing() const { return timer_.isActive(); }
    // What the frame on screen shows; none before the first.
    std::optional<OverlayContent> shownContent() const {
        return shown_ ? std::optional<OverlayContent>(shown_->content) : std::nullopt;
    }

    // The parts redrawn by the last refresh (empty when nothing changed; the
    // whole view when the backdrop did or the layout changed).
    const QRegion& lastRefreshRegion() const { return lastRefreshRegion_; }

signals:
    // Once per refresh, before the redraw.
    void refreshed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What one refresh shows: the content and where the glides and the
    // breathing stand.
    struct Frame {
        OverlayContent content;
        QColor backdrop;
        double handScale = 1;
        double reductionFill = 0;
        double levelFill = 0;
    };

    void refresh();
    void publisherTicked();
    void timerFired();
    Frame frameAt(double now);
    // The parts of the view that differ between two frames with one layout.
    // Lays out the texts of `to` on the way.
    QRegion changes(const Frame& from, const Frame& to, const OverlayLayout& layout);
    // A text row's full height, as drawn, across where its words reach.
    QRect rowSpan(const QRectF& reach, const QRectF& row) const;
    // Where a text row's old and new words reach, when they differ; lays out the new.
    QRegion textChange(KeptText& kept, const QString& to, const QRectF& row) const;
    // The texts laid out are always those of the frame shown.
    void keepTextsOf(const OverlayContent& content);
    void paint(QPainter& painter, const Frame& frame, const QRegion& dirty);
    const OverlayLayout& layoutFor(const OverlayContent& content);

    Settings& settings_;
    OverlaySource source_;
    const Clock& clock_;
    QTimer timer_;
    double shownAt_ = 0;
    // Following the publishing: which ticks to refresh at, and whether they
    // come (the timer then only watches for them to stop).
    TickPacer pacer_;
    bool paced_ = false;
    QMetaObject::Connection publishing_;

    // The backdrop's tint and the hand's brightness turn back at most every
    // 0.2 s, so nothing on the sign flashes more than three times a second.
    TurnLimit steadyTint_{0.2};
    TurnLimit steadyHand_{0.2};
    // Colour and bar changes glide rather than jump.
    LinearTransition tint_{0.12};
    double shownTint_ = -1;
    LinearTransition reductionFill_{0.1};
    LinearTransition levelFill_{0.05};

    // The layout and the message's shadow change only with the display's
    // size, the message and which parts are shown.
    struct LayoutKey {
        QSize size;
        QString message;
        bool readout;
        bool levelBlock;
        bool hint;
        bool quiet;
        bool highContrast;
        qreal devicePixelRatio;
        bool operator==(const LayoutKey&) const = default;
    };
    std::optional<LayoutKey> layoutKey_;
    OverlayLayout layout_;
    // The message over its shadow, drawn once per layout.
    QImage messageLayer_;
    QPointF messageLayerAt_;
    HandImages hand_{QString::fromLatin1(handSymbol)};
    KeptText overText_, caption_, levelText_, detailText_, hintFirst_, hintSecond_, quiet_;

    // The frame on screen (or about to be), and whether a refresh made it
    // for the coming paint.
    std::optional<Frame> shown_;
    bool shownIsFresh_ = false;
    QRegion lastRefreshRegion_;
    WorkerCanvas canvas_;
};

}  // namespace hushnow
