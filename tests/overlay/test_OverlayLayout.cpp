// Where the parts of the sign go and how its message is fitted, worked out
// without drawing.

#include "app/overlay/BreathingPulse.h"
#include "app/overlay/LinearTransition.h"
#include "app/overlay/MessageFit.h"
#include "app/overlay/OverlayLayout.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace hushnow {
namespace {

// The test display; the message column is its width minus the padding on both sides.
const QSizeF display(1280, 800);
const double columnWidth = 1280 - 2 * OverlayLayout::padding;

// The width of the widest line in the fit's own font, which has to stay within the column.
double widest(const MessageFit& fit) {
    const QFontMetricsF metrics(fit.font);
    double w = 0;
    for (const QString& line : fit.lines) w = std::max(w, metrics.horizontalAdvance(line));
    return w;
}

TEST(MessageFit, AShortMessageKeepsItsFullSizeOnOneLine) {
    const MessageFit fit =
        MessageFit::fit(QStringLiteral("Hush Now..."), OverlayLayout::messageFont(), QSizeF(columnWidth, 600));
    EXPECT_EQ(fit.scale, 1);
    // 110 px is the message font at a scale of 1.
    EXPECT_EQ(fit.font.pixelSize(), 110);
    EXPECT_EQ(fit.lines, QStringList{QStringLiteral("Hush Now...")});
    EXPECT_FALSE(fit.elided);
}

TEST(MessageFit, ALongerMessageShrinksUntilItFitsTwoLinesWithWholeWords) {
    const QString text = QStringLiteral("Please keep your voices down, the class next door is taking an exam");
    const MessageFit fit = MessageFit::fit(text, OverlayLayout::messageFont(), QSizeF(columnWidth, 600));
    EXPECT_LT(fit.scale, 1);
    EXPECT_GE(fit.scale, 0.4);
    EXPECT_LE(fit.lines.size(), 2);
    EXPECT_LE(widest(fit), columnWidth + 0.5);
    EXPECT_FALSE(fit.elided);
    // Joining the lines with single spaces gives back the text, so it was broken only between
    // words.
    EXPECT_EQ(fit.lines.join(QLatin1Char(' ')), text);
    // One size larger would not have fitted.
    const MessageFit larger = MessageFit::fit(text, OverlayLayout::messageFont(), QSizeF(columnWidth, 600), 2,
                                              (fit.font.pixelSize() + 1) / 110.0);
    EXPECT_TRUE(larger.elided);
}

TEST(MessageFit, AMessageTooLongEvenAtFourTenthsIsCutShort) {
    QString text;
    // Thirty repetitions are too long for two lines even at 0.4, the smallest scale.
    for (int i = 0; i < 30; ++i) text += QStringLiteral("quiet please ");
    const MessageFit fit = MessageFit::fit(text.trimmed(), OverlayLayout::messageFont(), QSizeF(columnWidth, 600));
    EXPECT_EQ(fit.font.pixelSize(), 44);  // 0.4 of 110
    EXPECT_EQ(fit.lines.size(), 2);
    EXPECT_TRUE(fit.elided);
    // The last line ends with an ellipsis, U+2026, to show that text was cut.
    EXPECT_TRUE(fit.lines.back().endsWith(QChar(0x2026)));
    EXPECT_LE(widest(fit), columnWidth + 0.5);
}

TEST(MessageFit, ASingleWordWiderThanTheDisplayIsBrokenAtTheSmallestSize) {
    // An 80-character word cannot be broken between words, so it is split within the word at the
    // smallest size.
    const QString word(80, QLatin1Char('W'));
    const MessageFit fit = MessageFit::fit(word, OverlayLayout::messageFont(), QSizeF(columnWidth, 600));
    EXPECT_EQ(fit.font.pixelSize(), 44);
    EXPECT_LE(fit.lines.size(), 2);
    EXPECT_LE(widest(fit), columnWidth + 0.5);
}

TEST(MessageFit, LineBreaksInTheMessageAreKept) {
    const MessageFit fit =
        MessageFit::fit(QStringLiteral("Hush\nNow"), OverlayLayout::messageFont(), QSizeF(columnWidth, 600));
    EXPECT_EQ(fit.lines, (QStringList{QStringLiteral("Hush"), QStringLiteral("Now")}));
    EXPECT_EQ(fit.scale, 1);
}

TEST(MessageFit, LittleHeightShrinksTheMessageToFitIt) {
    const QString text = QStringLiteral("Please keep your voices down, the class next door is taking an exam");
    // The room given is one line's height at full size, so two lines must shrink to fit it.
    const double oneLine = QFontMetricsF(OverlayLayout::messageFont()).lineSpacing();
    const MessageFit roomy = MessageFit::fit(text, OverlayLayout::messageFont(), QSizeF(columnWidth, 600));
    const MessageFit tight = MessageFit::fit(text, OverlayLayout::messageFont(), QSizeF(columnWidth, oneLine));
    EXPECT_LT(tight.font.pixelSize(), roomy.font.pixelSize());
    // Half a pixel is allowed for rounding; the tight fit still shows all the text.
    EXPECT_LE(tight.height(), oneLine + 0.5);
    EXPECT_FALSE(tight.elided);
}

TEST(MessageFit, AnEmptyMessageTakesNoRoom) {
    const MessageFit fit = MessageFit::fit(QString(), OverlayLayout::messageFont(), QSizeF(columnWidth, 600));
    EXPECT_TRUE(fit.lines.isEmpty());
    EXPECT_EQ(fit.height(), 0);
}

TEST(OverlayLayout, TheColumnIsCentredWithItsPartsInOrder) {
    const OverlayLayout layout = OverlayLayout::make(display, QStringLiteral("Hush Now..."), true, true, true);
    ASSERT_TRUE(layout.readout && layout.levelBlock && layout.hint);
    const double top = layout.hand.top();
    const double bottom = layout.levelBlock->bar.bottom();
    // The space above the hand equals the space below the level bar to within a pixel, so the
    // column is centred vertically.
    EXPECT_NEAR(top, display.height() - bottom, 1);
    EXPECT_NEAR(layout.hand.center().x(), display.width() / 2, 0.01);
    // Each part of the column sits 24 px below the one before it.
    EXPECT_DOUBLE_EQ(layout.messageRect.top() - layout.hand.bottom(), 24);
    EXPECT_DOUBLE_EQ(layout.readout->overText.top() - layout.messageRect.bottom(), 24);
    EXPECT_DOUBLE_EQ(layout.levelBlock->levelText.top() - layout.readout->caption.bottom(), 24);
    EXPECT_EQ(layout.readout->bar.size(), QSizeF(420, 10));
    EXPECT_EQ(layout.levelBlock->bar.size(), QSizeF(560, 14));
    EXPECT_NEAR(layout.levelBlock->bar.center().x(), display.width() / 2, 0.01);
    // The hint sits at the foot of the display, whatever the column does.
    EXPECT_DOUBLE_EQ(layout.hint->second.bottom(), display.height() - 34);
    EXPECT_DOUBLE_EQ(layout.hint->second.top() - layout.hint->first.bottom(), 4);
}

TEST(OverlayLayout, PartsSwitchedOffLeaveNoGap) {
    const OverlayLayout layout = OverlayLayout::make(display, QStringLiteral("Hush Now..."), false, false, false);
    EXPECT_FALSE(layout.readout || layout.levelBlock || layout.hint);
    // With the optional parts off, the column ends at the message and is centred on that.
    EXPECT_NEAR(layout.hand.top(), display.height() - layout.messageRect.bottom(), 1);
}

TEST(OverlayLayout, OnASmallDisplayTheMessageShrinksToLeaveRoomForTheRest) {
    const QString text = QStringLiteral("Please keep your voices down");
    const OverlayLayout large = OverlayLayout::make(QSizeF(1920, 1080), text, true, true, true);
    const OverlayLayout small = OverlayLayout::make(QSizeF(800, 600), text, true, true, true);
    EXPECT_LT(small.message.font.pixelSize(), large.message.font.pixelSize());
    // On a small display the hand still starts no more than a pixel inside the padding.
    EXPECT_GE(small.hand.top(), OverlayLayout::padding - 1);
}

// Read from the back of the room: capitals of at least 3.5 % of the display's
// height, on a small projector and a 4K panel alike, however long the message.
TEST(OverlayLayout, TheMessageStaysAtLeast3_5PercentOfTheDisplaysHeight) {
    QString veryLong;
    for (int i = 0; i < 30; ++i) veryLong += QStringLiteral("quiet please ");
    const QString messages[] = {QStringLiteral("Hush Now..."),
                                QStringLiteral("Please keep your voices down, the class next door is taking an exam"),
                                veryLong.trimmed()};
    // The sizes include a portrait panel (1080 by 1920) as well as a small projector and a 4K
    // panel.
    const QSizeF sizes[] = {{1024, 768}, {1280, 800}, {1920, 1080}, {3840, 2160}, {1080, 1920}, {800, 600}};
    for (const QSizeF& size : sizes) {
        for (const QString& message : messages) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " " << message.size());
            const OverlayLayout layout = OverlayLayout::make(size, message, true, true, true);
            const double capHeight = QFontMetricsF(layout.message.font).capHeight();
            EXPECT_GE(capHeight / size.height(), OverlayLayout::minimumCapHeightShare);
            EXPECT_LE(widest(layout.message), layout.messageRect.width() + 0.5);
            // The rest of the column fits across and clears the hint.
            ASSERT_TRUE(layout.levelBlock && layout.hint);
            EXPECT_GE(layout.levelBlock->bar.left(), 0);
            EXPECT_LE(layout.levelBlock->bar.right(), size.width());
            const QFontMetricsF figure(OverlayLayout::levelTextFont(layout.unit));
            // The widest figure the level block can show must fit across the display.
            EXPECT_LE(figure.horizontalAdvance(QStringLiteral("\u25B2\u25B2 -100.0 dBFS")), size.width());
            // The level bar must end above the hint's first line.
            EXPECT_LE(layout.levelBlock->bar.bottom(), layout.hint->first.top());
            EXPECT_GE(layout.hand.top(), 0);
        }
    }
}

TEST(OverlayLayout, TheSignIsTheSameShareOfEveryDisplaysHeight) {
    const QString message = QStringLiteral("Hush Now...");
    const OverlayLayout projector = OverlayLayout::make(QSizeF(1024, 768), message, true, true, true);
    const OverlayLayout panel = OverlayLayout::make(QSizeF(3840, 2160), message, true, true, true);
    // Whole pixels apart at most.
    EXPECT_NEAR(projector.message.font.pixelSize() / 768.0, panel.message.font.pixelSize() / 2160.0, 1.0 / 768);
    // The hand, the bar and the hint's distance from the foot scale exactly with the height, to
    // 1e-9.
    EXPECT_NEAR(projector.hand.height() / 768, panel.hand.height() / 2160, 1e-9);
    EXPECT_NEAR(projector.levelBlock->bar.height() / 768, panel.levelBlock->bar.height() / 2160, 1e-9);
    EXPECT_NEAR((768 - projector.hint->second.bottom()) / 768, (2160 - panel.hint->second.bottom()) / 2160, 1e-9);
    EXPECT_EQ(projector.message.scale, 1);
    EXPECT_EQ(panel.message.scale, 1);
}

TEST(BreathingPulse, BreathesBetweenTheTwoSizesEvery1_6Seconds) {
    // The pulse goes from 0.96 to 1.04 in 1.6 s and back by 3.2 s, passing 1.0 halfway each way.
    EXPECT_DOUBLE_EQ(BreathingPulse::scale(0), 0.96);
    EXPECT_NEAR(BreathingPulse::scale(0.8), 1.0, 1e-6);
    EXPECT_NEAR(BreathingPulse::scale(1.6), 1.04, 1e-6);
    EXPECT_NEAR(BreathingPulse::scale(2.4), 1.0, 1e-6);
    EXPECT_NEAR(BreathingPulse::scale(3.2), 0.96, 1e-6);
    // Easing: slow at the ends, fast in the middle.
    EXPECT_LT(BreathingPulse::scale(0.16) - 0.96, (BreathingPulse::scale(0.88) - BreathingPulse::scale(0.72)));
    // previous starts at 0, below any scale, so the loop checks that the scale never falls over
    // the first half.
    double previous = 0;
    for (double t = 0; t <= 1.6; t += 0.1) {
        EXPECT_GE(BreathingPulse::scale(t), previous);
        previous = BreathingPulse::scale(t);
    }
}

TEST(LinearTransition, TakesTheFirstValueAtOnceAndGlidesToLaterOnes) {
    // The argument is the glide time in seconds: a target set at 5.0 is halfway there at 5.05.
    LinearTransition t(0.1);
    // The first target is taken at once, with no glide from an earlier value.
    t.setTarget(0.2, 5.0);
    EXPECT_DOUBLE_EQ(t.value(5.0), 0.2);
    t.setTarget(1.0, 5.0);
    EXPECT_NEAR(t.value(5.05), 0.6, 1e-9);
    EXPECT_TRUE(t.isMoving(5.05));
    // A new target mid-way starts from where the value is.
    t.setTarget(0.0, 5.05);
    EXPECT_NEAR(t.value(5.05), 0.6, 1e-9);
    EXPECT_NEAR(t.value(5.10), 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(t.value(6.0), 0.0);
    EXPECT_FALSE(t.isMoving(6.0));
}

}  // namespace
}  // namespace hushnow
