#pragma once

#include "app/overlay/MessageFit.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace hushnow {

struct OverlayContent;

// Where each part of the sign goes on a display of a given size: a centred
// column (the hand, the message, the reduction readout, the level block) with
// 24 between items and 60 around it, and the dismiss hint at the foot, 34 up
// from the bottom edge. Text rectangles span the column's width; their text
// is centred in them.
struct OverlayLayout {
    struct Readout {
        QRectF overText;
        QRectF bar;  // 420 x 10
        QRectF caption;
    };
    struct LevelBlock {
        QRectF levelText;
        QRectF detailText;
        QRectF bar;  // 560 x 14
    };
    struct Hint {
        QRectF first;
        QRectF second;
    };

    QRectF hand;  // the symbol's square, before its breathing scale
    MessageFit message;
    QRectF messageRect;
    std::optional<Readout> readout;
    std::optional<LevelBlock> levelBlock;
    std::optional<Hint> hint;

    // The layout depends on which parts are shown and the message, not on
    // the changing numbers, so it can be kept until those change.
    static OverlayLayout make(const QSizeF& size, const QString& message, bool readout, bool levelBlock, bool hint);
    static OverlayLayout make(const QSizeF& size, const OverlayContent& content);

    static constexpr double padding = 60;
    static constexpr double spacing = 24;
    static constexpr double handSize = 88;
    static constexpr double messageSize = 110;
    static constexpr double hintBottomPadding = 34;
    static constexpr double readoutBarWidth = 420;
    static constexpr double readoutBarHeight = 10;
    static constexpr double levelBarWidth = 560;
    static constexpr double levelBarHeight = 14;

    static QFont messageFont();     // 110, semibold
    static QFont overTextFont();    // 26, semibold
    static QFont captionFont();     // 14
    static QFont levelTextFont();   // 60, medium, fixed width
    static QFont detailTextFont();  // 20
    static QFont hintFirstFont();   // 22, medium
    static QFont hintSecondFont();  // 16
};

}  // namespace hushnow
