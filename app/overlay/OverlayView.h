#pragma once

#include "app/overlay/LinearTransition.h"
#include "app/overlay/OverlayLayout.h"
#include "app/overlay/OverlaySource.h"
#include "app/overlay/TextShadow.h"
#include "app/platform/Clock.h"

#include <QTimer>
#include <QWidget>

#include <optional>

namespace hushnow {

class Settings;
struct OverlayContent;

// The sign itself, filling one display: a dark backdrop that reddens with the
// would-be gain reduction, the breathing raised hand, the message, and as the
// settings choose the reduction readout, the level block and the dismiss
// hint. The monitor does not announce its snapshots, so while on screen the
// view polls it and redraws 15 times a second; off screen it does nothing.
class OverlayView : public QWidget {
    Q_OBJECT

public:
    OverlayView(Settings& settings, OverlaySource source, const Clock& clock = Clock::system(),
                QWidget* parent = nullptr);

    static constexpr int refreshesPerSecond = 15;
    static constexpr const char* handSymbol = "hand.raised.fill";

    bool isRefreshing() const { return timer_.isActive(); }

signals:
    // Once per refresh, before the redraw.
    void refreshed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paint(QPainter& painter, const OverlayContent& content, double now);
    const OverlayLayout& layoutFor(const OverlayContent& content);

    Settings& settings_;
    OverlaySource source_;
    const Clock& clock_;
    QTimer timer_;
    double shownAt_ = 0;

    // Colour and bar changes glide rather than jump.
    LinearTransition tint_{0.12};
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
        qreal devicePixelRatio;
        bool operator==(const LayoutKey&) const = default;
    };
    std::optional<LayoutKey> layoutKey_;
    OverlayLayout layout_;
    TextShadow shadow_;
};

}  // namespace hushnow
