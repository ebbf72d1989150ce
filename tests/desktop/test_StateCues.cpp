// Every state the sign, the popover, Home and the tray tell apart by colour
// is told apart by a word, a symbol or a shape as well, for the pupil (one
// boy in twelve) who cannot tell red from green.

#include "app/audio/MonitorStatus.h"
#include "app/overlay/OverlayContent.h"
#include "app/shell/StatusIcon.h"
#include "app/shell/StatusItem.h"
#include "app/ui/home/ScopeStatusBar.h"
#include "app/ui/panel/LevelReadoutBlock.h"
#include "app/ui/panel/ListeningHeader.h"

#include <QImage>

#include <gtest/gtest.h>

namespace hushnow {
namespace {

// Pixels in the bottom fifth of a tray number's icon that are not empty.
int inkInTheBottomFifth(bool over) {
    const QImage image = StatusIcon::number(QStringLiteral("-42"), QColor(128, 128, 128), 22, 1, over)
                             .pixmap(22, 22)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    for (int y = image.height() * 4 / 5; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 64;
    return inked;
}

TEST(StateCues, EveryStateToldByColourIsAlsoToldWithoutIt) {
    const LevelSnapshot heard = [] {
        LevelSnapshot s;
        s.rawEnvelopeDb = -30;
        s.envelopeDb = -30;
        return s;
    }();
    struct Case {
        const char* where;
        const char* states;  // the two states whose colours differ
        QString cue;         // what tells the first apart without colour
        QString otherCue;    // ... and the second
    };
    const Case cases[] = {
        {"sign: the level's figure", "far over / over the threshold", OverlayContent::levelSymbol(-20, -28),
         OverlayContent::levelSymbol(-25, -28)},
        {"sign: the level's figure", "over / under the threshold", OverlayContent::levelSymbol(-25, -28),
         OverlayContent::levelSymbol(-30, -28)},
        {"sign: the level's figure", "just over / at the threshold", OverlayContent::levelSymbol(-27.9, -28),
         OverlayContent::levelSymbol(-28, -28)},
        {"popover: the status symbol", "triggered / listening", ListeningHeader::statusSymbol(true),
         ListeningHeader::statusSymbol(false)},
        {"popover: the status line", "triggered / listening",
         ListeningHeader::statusLine(MonitorStatus::running(), true),
         ListeningHeader::statusLine(MonitorStatus::running(), false)},
        {"popover and Home: the distance to the threshold", "over / under the threshold",
         LevelReadoutBlock::overByText(-20, -28).left(9), LevelReadoutBlock::overByText(-40.5, -28).left(9)},
        {"Home: the status line", "triggered / listening",
         ScopeStatusBar::statusLine(MonitorStatus::running(), true, heard),
         ScopeStatusBar::statusLine(MonitorStatus::running(), false, heard)},
        {"tray: the icon's symbol", "triggered / listening", StatusItem::symbolName(MonitorStatus::running(), true),
         StatusItem::symbolName(MonitorStatus::running(), false)},
        {"tray: the number's underline", "over / under the threshold",
         inkInTheBottomFifth(true) > 0 ? QStringLiteral("bar") : QString(),
         inkInTheBottomFifth(false) > 0 ? QStringLiteral("bar") : QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.where << ": " << c.states);
        EXPECT_NE(c.cue, c.otherCue);
        EXPECT_FALSE(c.cue.isEmpty());
    }
    // The sign's three bands: one symbol each.
    EXPECT_EQ(OverlayContent::levelSymbol(-20, -28), QStringLiteral("\u25B2\u25B2"));
    EXPECT_EQ(OverlayContent::levelSymbol(-25, -28), QStringLiteral("\u25B2"));
    EXPECT_EQ(OverlayContent::levelSymbol(-30, -28), QStringLiteral("\u25BC"));
}

}  // namespace
}  // namespace hushnow
