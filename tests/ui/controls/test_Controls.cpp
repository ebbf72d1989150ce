/*
 * Tests the shared controls and navigation state: symbol lookup and its fallback, the tab table,
 * slider scale arithmetic, value texts, and the live-refresh clock's rules for when it runs fast.
 * A rule runs through most of these tests: a user's click, drag, key or typed text emits the
 * control's edit or activation signal, and a programmatic setter never does. Most tests use a
 * QSignalSpy to count emissions after each kind of change.
 */
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/controls/CheckBoxRow.h"
#include "app/ui/controls/ContinuousSlider.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/controls/ScreenPresence.h"
#include "app/ui/navigation/MainTab.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/style/Symbols.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/controls/ValueFormats.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace hushnow {
namespace {

TEST(SymbolTable, EveryNameTheViewsUseHasItsOwnGlyph) {
    // Without this guard an empty table would make the loop below pass without checking anything.
    ASSERT_FALSE(Symbols::table().empty());
    for (const auto& [symbol, material] : Symbols::table()) {
        // Each entry must resolve twice: the icon-font name through materialCodePoint, and the
        // view's symbol name through exactCodePoint.
        EXPECT_TRUE(Symbols::materialCodePoint(material))
            << material.toStdString() << " is not in the icon font's list";
        EXPECT_TRUE(Symbols::exactCodePoint(symbol)) << symbol.toStdString() << " has no glyph in the font";
    }
    EXPECT_EQ(Symbols::codePoint("ear"), 0xe023u);               // hearing
    EXPECT_EQ(Symbols::codePoint("hand.raised.fill"), 0xe925u);  // pan_tool
    EXPECT_EQ(Symbols::codePoint("gearshape"), 0xe8b8u);         // settings
}

TEST(SymbolTable, AMissingGlyphFallsBackToTheEar) {
    // exactCodePoint reports the miss, while codePoint, glyph and pixmap quietly substitute the
    // ear, so a pixmap is still produced.
    EXPECT_FALSE(Symbols::exactCodePoint("no.such.symbol"));
    EXPECT_EQ(Symbols::codePoint("no.such.symbol"), Symbols::codePoint("ear"));
    EXPECT_EQ(Symbols::glyph("no.such.symbol"), Symbols::glyph("ear"));
    EXPECT_FALSE(Symbols::pixmap("no.such.symbol", 16, Qt::black).isNull());
}

TEST(MainTabTable, RawValuesTitlesAndSymbols) {
    EXPECT_EQ(allCases<MainTab>(), (std::array{MainTab::home, MainTab::train, MainTab::settings, MainTab::history}));
    // fromRaw matches raw values exactly, so a case difference ("Train") is rejected just like an
    // unknown value.
    EXPECT_EQ(fromRaw<MainTab>("train"), MainTab::train);
    EXPECT_FALSE(fromRaw<MainTab>("Train"));
    EXPECT_FALSE(fromRaw<MainTab>("scope"));
    EXPECT_EQ(title(MainTab::settings), "Settings");
    for (MainTab tab : allCases<MainTab>())
        EXPECT_TRUE(Symbols::exactCodePoint(QString::fromUtf8(symbolName(tab).data(), symbolName(tab).size())));
}

TEST(AppNavigationState, AnnouncesOnlyChanges) {
    AppNavigation nav;
    QSignalSpy tab(&nav, &AppNavigation::selectedTabChanged);
    QSignalSpy popover(&nav, &AppNavigation::isPopoverShownChanged);
    EXPECT_EQ(nav.selectedTab(), MainTab::home);
    EXPECT_FALSE(nav.isPopoverShown());
    // home is already the default, so this call must not emit; that is why both counts below end
    // at exactly one.
    nav.setSelectedTab(MainTab::home);
    nav.setSelectedTab(MainTab::settings);
    nav.setIsPopoverShown(true);
    nav.setIsPopoverShown(true);
    EXPECT_EQ(tab.count(), 1);
    EXPECT_EQ(popover.count(), 1);
}

TEST(ContinuousSliderScale, LinearAndLogarithmicPositions) {
    struct Case {
        SliderScale scale;
        double lower, upper, value, fraction;
    };
    // Linear fraction is (value − lower)/(upper − lower), so −28 on −100…0 gives 72/100 = 0.72.
    // Logarithmic uses log(value/lower)/log(upper/lower), so 200 on 20…2000 gives
    // log10(10)/log10(100) = 0.5. Values outside the range clamp to 0 or 1.
    for (const Case& c :
         {Case{SliderScale::linear, -100, 0, -28, 0.72}, Case{SliderScale::linear, -100, 0, -150, 0},
          Case{SliderScale::linear, -100, 0, 10, 1}, Case{SliderScale::logarithmic, 20, 2000, 200, 0.5},
          Case{SliderScale::logarithmic, 500, 18000, 500, 0}, Case{SliderScale::logarithmic, 500, 18000, 100, 0},
          Case{SliderScale::logarithmic, 500, 18000, 18000, 1}}) {
        EXPECT_NEAR(ContinuousSlider::fraction(c.value, c.lower, c.upper, c.scale), c.fraction, 1e-12) << c.value;
        // Only in-range values round-trip, because a clamped fraction maps back to the bound and
        // not to the out-of-range value.
        if (c.value >= c.lower && c.value <= c.upper) {
            EXPECT_NEAR(ContinuousSlider::valueAt(c.fraction, c.lower, c.upper, c.scale), c.value, 1e-9) << c.value;
        }
    }
    // The ends land exactly on the bounds, so the stored value never strays outside.
    EXPECT_EQ(ContinuousSlider::valueAt(1, 500, 18000, SliderScale::logarithmic), 18000);
    // A fraction below zero clamps to the lower bound instead of extrapolating.
    EXPECT_EQ(ContinuousSlider::valueAt(-0.2, 500, 18000, SliderScale::logarithmic), 500);
    // Halfway on a log scale is the geometric mean: sqrt(300 × 3000) ≈ 948.7.
    EXPECT_NEAR(ContinuousSlider::valueAt(0.5, 300, 3000, SliderScale::logarithmic), std::sqrt(300.0 * 3000), 1e-9);
}

TEST(ContinuousSliderInput, DraggingReportsValuesAndSettingDoesNot) {
    ContinuousSlider slider(20, 2000, SliderScale::logarithmic);
    slider.resize(215, 20);
    QSignalSpy edited(&slider, &ContinuousSlider::valueEdited);
    slider.setValue(300);
    EXPECT_EQ(edited.count(), 0);
    // The knob travels 200 px starting at x = 7.5 in a 215 px widget. For 300 on 20…2000 the
    // fraction is log10(15)/2 ≈ 0.588, so the centre is about 7.5 + 117.6 = 125.1.
    EXPECT_NEAR(slider.knobCentreX(), 7.5 + 200 * std::log10(15.0) / 2, 1e-9);
    // (108 − 7.5)/200 ≈ 0.5025, which maps to about 202 Hz; the ±5 tolerance absorbs this pixel
    // rounding.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(108, 10));  // the middle: 200 Hz
    ASSERT_EQ(edited.count(), 1);
    EXPECT_NEAR(edited.at(0).at(0).toDouble(), 200, 5);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(108, 10));
    // End jumps straight to the upper bound.
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(slider.value(), 2000);
}

TEST(LabelledSliderRow, SliderAndFieldReportTheSameWay) {
    LabelledSlider row("High cut", 500, 18000, ValueFormats::frequency, SliderScale::logarithmic);
    QSignalSpy edited(&row, &LabelledSlider::valueEdited);
    row.setValue(3500);
    EXPECT_EQ(row.valueText(), "3.5 kHz");
    EXPECT_EQ(edited.count(), 0);
    row.field()->beginEditing();
    // The field accepts a "k" suffix, so "1.2k" parses to 1200, and the commit also moves the
    // slider.
    row.field()->setText("1.2k");
    row.field()->commit();
    ASSERT_EQ(edited.count(), 1);
    EXPECT_DOUBLE_EQ(edited.at(0).at(0).toDouble(), 1200);
    EXPECT_DOUBLE_EQ(row.slider()->value(), 1200);
    row.field()->beginEditing();
    // 100 is below the 500 lower bound, so the commit reports the clamped 500, not the typed text.
    row.field()->setText("100");
    row.field()->commit();
    EXPECT_DOUBLE_EQ(edited.at(1).at(0).toDouble(), 500);

    LabelledSlider plain("Attack", 1, 500, ValueFormats::milliseconds, SliderScale::linear, ValueReadout::plain);
    // A plain readout has no editable field, only the formatted text.
    EXPECT_EQ(plain.field(), nullptr);
    plain.setValue(12.9);
    EXPECT_EQ(plain.valueText(), "12 ms");
}

TEST(ValueFormatTexts, MillisecondsAndFrequencies) {
    // Milliseconds are truncated, not rounded (12.9 → 12), and negatives show as 0. Frequencies
    // under 1000 show whole Hz; from 1000 they show kHz with one decimal.
    EXPECT_EQ(ValueFormats::milliseconds(12.9), "12 ms");
    EXPECT_EQ(ValueFormats::milliseconds(-0.5), "0 ms");
    EXPECT_EQ(ValueFormats::frequency(999.4), "999 Hz");
    EXPECT_EQ(ValueFormats::frequency(1000), "1.0 kHz");
    EXPECT_EQ(ValueFormats::frequency(3500), "3.5 kHz");
}

TEST(SegmentedPickerInput, AClickReportsTheSegmentAndSettingDoesNot) {
    SegmentedPicker picker({"Full range", "Voice", "Custom", "Trained"});
    // Four segments over 400 px are 100 px each, so x = 350 falls in index 3.
    picker.resize(400, 22);
    QSignalSpy activated(&picker, &SegmentedPicker::activated);
    picker.setCurrentIndex(1);
    EXPECT_EQ(activated.count(), 0);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(350, 11));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 3);
    EXPECT_EQ(picker.currentIndex(), 3);
    // Clicking the segment that is already current emits nothing.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(350, 11));  // the same segment again
    EXPECT_EQ(activated.count(), 1);
}

TEST(ToggleAndCheckbox, ClicksAreReportedProgrammaticStatesAreNot) {
    ToggleSwitch toggle;
    toggle.resize(toggle.sizeHint());
    QSignalSpy flips(&toggle, &QAbstractButton::clicked);
    toggle.setChecked(true);
    EXPECT_EQ(flips.count(), 0);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    ASSERT_EQ(flips.count(), 1);
    // clicked carries the new state: the switch was set on, so the click turns it off.
    EXPECT_FALSE(flips.at(0).at(0).toBool());

    CheckBoxRow box("Talking", TextStyle::caption2);
    box.resize(box.sizeHint());
    QSignalSpy changes(&box, &QAbstractButton::clicked);
    QTest::mouseClick(&box, Qt::LeftButton);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(box.isChecked());
}

// A live block runs fast only while its view is on screen and live.
TEST(LiveRefreshPeriod, FastOnlyWhileShownAndLive) {
    QWidget view;
    int ticks = 0;
    // The clock stays at its idle period until the view is actually on screen and live.
    LiveRefresh refresh(&view, std::chrono::milliseconds(50), [&ticks] { ++ticks; });
    EXPECT_EQ(refresh.period(), LiveRefresh::idlePeriod);
    view.show();
    EXPECT_EQ(refresh.period(), std::chrono::milliseconds(50));
    EXPECT_EQ(ticks, 1);  // coming on screen refreshes at once
    refresh.setLive(false);
    EXPECT_EQ(refresh.period(), LiveRefresh::idlePeriod);
    refresh.setLive(true);
    // Going live again refreshes at once, just as coming on screen does.
    EXPECT_EQ(ticks, 2);
    QTest::qWait(300);
    // Six 50 ms periods fit in 300 ms; asking for at least one more tick keeps the check loose
    // against timer jitter.
    EXPECT_GE(ticks, 3);
    view.hide();
    EXPECT_EQ(refresh.period(), LiveRefresh::idlePeriod);
    const int before = ticks;
    // 120 ms covers two fast periods, so a clock still running fast would have ticked.
    QTest::qWait(120);
    EXPECT_EQ(ticks, before);
}

// A minimised window keeps its widgets "visible" to Qt; a live block in it
// must idle all the same, and come back when the window is restored, also
// when it was put into its window after the clock was made.
TEST(LiveRefreshPeriod, AMinimisedWindowIsNotOnScreen) {
    // The second pass builds the clock before the view has a window, so the clock must track the
    // window the view joins later.
    for (const bool reparented : {false, true}) {
        QWidget window;
        auto* view = new QWidget(reparented ? nullptr : &window);
        int ticks = 0;
        LiveRefresh refresh(view, std::chrono::milliseconds(50), [&ticks] { ++ticks; });
        if (reparented) view->setParent(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(refresh.isFast()) << reparented;
        window.setWindowState(Qt::WindowMinimized);
        // Qt still reports the view as visible while its window is minimised, so ScreenPresence
        // has to judge more than isVisible.
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(ScreenPresence::isOnScreen(view));
        EXPECT_EQ(refresh.period(), LiveRefresh::idlePeriod) << reparented;
        const int before = ticks;
        window.setWindowState(Qt::WindowNoState);
        EXPECT_TRUE(refresh.isFast()) << reparented;
        // As with showing, restoring the window refreshes once immediately.
        EXPECT_EQ(ticks, before + 1) << "restored: refreshed at once";
    }
}

TEST(LiveRefreshPeriod, FollowsAPublishersTicksTwoOutOfThreeAndItsOwnClockWhenTheyStop) {
    QWidget view;
    QPushButton publisher;  // its pressed() stands in for a 30 Hz publishing tick
    int ticks = 0;
    LiveRefresh refresh(&view, std::chrono::milliseconds(50), [&ticks] { ++ticks; });
    // A 50 ms period is 20 Hz against 30 publisher ticks a second, hence two refreshes for every
    // three ticks.
    refresh.followTicks<QAbstractButton>(&publisher, &QAbstractButton::pressed, 30);
    emit publisher.pressed();
    // While off screen the clock does not follow the publisher, so this tick is lost.
    EXPECT_EQ(ticks, 0);  // off screen: not listening
    view.show();
    ASSERT_EQ(ticks, 1);
    emit publisher.pressed();
    EXPECT_TRUE(refresh.isFollowingTicks());
    EXPECT_EQ(ticks, 2);  // the first tick refreshes
    // Then 20 refreshes a second on 30 ticks: two of every three, whatever
    // the phase.
    for (int round = 0; round < 4; ++round) {
        const int before = ticks;
        for (int i = 0; i < 3; ++i) emit publisher.pressed();
        EXPECT_EQ(ticks - before, 2) << round;
    }
    // Silent publisher: the view's own clock again.
    const int before = ticks;
    // Once ticks stop, the clock drops tick following and needs three more refreshes from its own
    // timer; up to 5 s is allowed for both.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !refresh.isFollowingTicks() && ticks >= before + 3; }, 5000));
    view.hide();
    const int hidden = ticks;
    emit publisher.pressed();
    // Hiding the view also stops it from following the publisher.
    EXPECT_EQ(ticks, hidden);
}

}  // namespace
}  // namespace hushnow

#include "app/ui/controls/TextLabel.h"
#include "app/ui/style/Theme.h"

namespace hushnow {
namespace {

// A label's colour is derived from the palette around it, so switching the
// window from light to dark recolours it rather than leaving dark text on dark.
TEST(TextLabelColour, FollowsThePaletteAroundIt) {
    QWidget window;
    window.setPalette(Theme::lightPalette());
    auto* label = new TextLabel("quiet", TextStyle::caption, ThemeColor::secondary, &window);
    // The expected colour is computed from the same palette the window holds, so the label has no
    // fixed colour of its own.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::color(ThemeColor::secondary, Theme::lightPalette()));
    window.setPalette(Theme::darkPalette());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::color(ThemeColor::secondary, Theme::darkPalette()));
    // Changing the role re-resolves it against the palette now in force, which is the dark one.
    label->setColorRole(ThemeColor::red);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::color(ThemeColor::red, Theme::darkPalette()));
}

// A disabled label is faded like the control it names, not drawn as if live.
TEST(TextLabelColour, ADisabledLabelIsFaded) {
    QWidget window;
    window.setPalette(Theme::lightPalette());
    auto* label = new TextLabel("Play through", TextStyle::body, ThemeColor::primary, &window);
    const QColor live = label->palette().color(QPalette::Active, QPalette::WindowText);
    const QColor disabled = label->palette().color(QPalette::Disabled, QPalette::WindowText);
    // Only opacity distinguishes the disabled text: same RGB, less than half the live alpha.
    EXPECT_EQ(disabled.rgb(), live.rgb());
    EXPECT_LT(disabled.alphaF(), live.alphaF() * 0.5);
}

}  // namespace
}  // namespace hushnow
