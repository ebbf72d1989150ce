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
// column (the hand, the message, the reduction readout, the level block) and
// the dismiss hint at the foot. Every size is a share of the display's
// height, so the sign reads the same from the back of the room on a 1024 x
// 768 projector as on a 4K panel: the constants below are for a display 800
// high (24 between items, 60 around the column, the hint 34 up from the
// bottom edge) and grow or shrink with `unit`; on an upright display the
// width limits them, so that the figures still fit across. Text rectangles span the
// column's width; their text is centred in them.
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

    double unit = 1;  // the display's height over referenceHeight
    QRectF hand;      // the symbol's square, before its breathing scale
    MessageFit message;
    QRectF messageRect;
    std::optional<Readout> readout;
    std::optional<LevelBlock> levelBlock;
    std::optional<Hint> hint;
    std::optional<QRectF> quiet;  // the quiet minutes, under the message

    // The layout depends on which parts are shown and the message, not on
    // the changing numbers, so it can be kept until those change.
    static OverlayLayout make(const QSizeF& size, const QString& message, bool readout, bool levelBlock, bool hint,
                              bool quiet = false);
    static OverlayLayout make(const QSizeF& size, const OverlayContent& content);

    // The height the constants are for, and the smallest height of the
    // message's capital letters as a share of the display's height: a
    // character of 20 minutes of arc for a viewer six heights away.
    static constexpr double referenceHeight = 800;
    static constexpr double referenceWidth = 1000;
    static constexpr double minimumCapHeightShare = 0.035;
    static double unitFor(const QSizeF& size);

    static constexpr double padding = 60;
    static constexpr double spacing = 24;
    static constexpr double handSize = 88;
    static constexpr double messageSize = 110;
    static constexpr double hintBottomPadding = 34;
    static constexpr double readoutBarWidth = 420;
    static constexpr double readoutBarHeight = 10;
    static constexpr double levelBarWidth = 560;
    static constexpr double levelBarHeight = 14;

    // The message's smallest size on a display of `size`, as a share of its
    // full size there: 0.4, or more where 0.4 would set capitals lower than
    // minimumCapHeightShare of the height.
    static double minimumMessageScale(const QSizeF& size);

    // At `unit` times:
    static QFont messageFont(double unit = 1);     // 110, semibold
    static QFont overTextFont(double unit = 1);    // 26, semibold
    static QFont captionFont(double unit = 1);     // 14
    static QFont levelTextFont(double unit = 1);   // 60, medium, fixed width
    static QFont detailTextFont(double unit = 1);  // 20
    static QFont hintFirstFont(double unit = 1);   // 22, medium
    static QFont hintSecondFont(double unit = 1);  // 16
};

}  // namespace hushnow
