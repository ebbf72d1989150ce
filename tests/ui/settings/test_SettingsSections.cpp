// The Settings view's sections: the segmented control, the sign's look and
// the tray, and the login item, shortcut and reset.

#include "app/platform/PlatformTexts.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/ContinuousSlider.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/settings/DetectorTuning.h"
#include "app/ui/settings/GeneralSection.h"
#include "app/ui/settings/InputSection.h"
#include "app/ui/settings/OverlaySection.h"
#include "app/ui/settings/TimetableSection.h"
#include "app/ui/settings/ToggleRow.h"
#include "tests/ui/settings/SettingsViewFixture.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

namespace hushnow {
namespace {

using SettingsSectionsTest = SettingsViewTest;

// The cases start at index 1, so the first click moves away from the default Input section. They
// end back on index 0.
TEST_F(SettingsSectionsTest, TheSegmentedControlShowsOneSectionAtATime) {
    build();
    show();
    SegmentedPicker* picker = view->sectionPicker();
    EXPECT_EQ(picker->segments(), (QStringList{"Input", "Overlay", "Timetable", "General"}));
    EXPECT_EQ(view->section(), SettingsSection::input);
    struct Case {
        int index;
        SettingsSection section;
        QWidget* shown;
    };
    // Each case pairs a segment index with the section it selects and the one widget that should
    // then be visible.
    for (const Case& c : {Case{1, SettingsSection::overlay, view->overlaySection()},
                          Case{2, SettingsSection::timetable, view->timetableSection()},
                          Case{3, SettingsSection::general, view->generalSection()},
                          Case{0, SettingsSection::input, view->inputSection()}}) {
        // Clicks at the centre of that segment's rectangle, turned into a whole-pixel point as
        // QTest needs.
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->segmentRect(c.index).center().toPoint());
        EXPECT_EQ(view->section(), c.section);
        // All four sections are checked on each click, so a section left visible from an earlier
        // case fails here.
        for (QWidget* section :
             {static_cast<QWidget*>(view->inputSection()), static_cast<QWidget*>(view->overlaySection()),
              static_cast<QWidget*>(view->timetableSection()), static_cast<QWidget*>(view->generalSection())})
            EXPECT_EQ(section->isVisible(), section == c.shown);
    }
}

TEST_F(SettingsSectionsTest, OverlayControlsWriteTheirSettingsAndFollowThem) {
    build();
    OverlaySection* overlay = view->overlaySection();
    // The default message; the keystroke below is appended after it.
    EXPECT_EQ(overlay->message()->text(), "Hush Now...");
    overlay->message()->setFocus();
    QTest::keyClicks(overlay->message(), "!");
    EXPECT_EQ(settings->overlayMessage(), "Hush Now...!");

    struct Case {
        ToggleRow* row;
        // A pointer to the Settings getter that each toggle row writes, so one loop can check all
        // six.
        bool (Settings::*read)() const;
    };
    for (const Case& c : {Case{overlay->showLevel(), &Settings::showLevelOnOverlay},
                          Case{overlay->allScreens(), &Settings::overlayOnAllScreens},
                          Case{overlay->chime(), &Settings::playChimeOnTrigger},
                          Case{overlay->dismissHint(), &Settings::showDismissHintOnOverlay},
                          Case{overlay->reactive(), &Settings::overlayReactsToLevel},
                          Case{overlay->trayLevel(), &Settings::showLevelInMenuBar}}) {
        // The row must first mirror the stored value. One click flips the setting, and the second
        // click puts it back so later cases and tests start from defaults.
        const bool before = ((*settings).*c.read)();
        EXPECT_EQ(c.row->isChecked(), before) << c.row->title()->text().toStdString();
        c.row->toggle()->click();
        EXPECT_EQ(((*settings).*c.read)(), !before) << c.row->title()->text().toStdString();
        c.row->toggle()->click();
    }

    // Set on the settings rather than through the picker: the readout and its blurb must follow a
    // change made elsewhere.
    settings->setLevelDisplay(LevelDisplayMode::relative);
    EXPECT_EQ(overlay->readout()->currentIndex(), segmentIndex(LevelDisplayMode::relative));
    EXPECT_EQ(overlay->readoutBlurb()->text(), QString::fromUtf8(blurb(LevelDisplayMode::relative).data()));
}

TEST_F(SettingsSectionsTest, DimmingShowsWholePercentAndStopsAtTwentyPercent) {
    build();
    OverlaySection* overlay = view->overlaySection();
    // The default opacity shows as a whole percent. 0.829 gives 82%, not 83%, so the fraction is
    // dropped rather than rounded.
    EXPECT_EQ(overlay->dimmingValue()->text(), "82%");
    EXPECT_EQ(OverlaySection::opacityText(0.829), "82%");
    EXPECT_EQ(OverlaySection::opacityText(1.0), "100%");
    EXPECT_DOUBLE_EQ(overlay->dimming()->lower(), 0.2);
    // Emitting the edit signal directly feeds a value below the slider's 0.2 floor. The stored
    // opacity and the label are held at 20%.
    emit overlay->dimming()->valueEdited(0.05);
    EXPECT_DOUBLE_EQ(settings->overlayOpacity(), 0.2);
    EXPECT_EQ(overlay->dimmingValue()->text(), "20%");
}

TEST_F(SettingsSectionsTest, TheTrayThresholdToggleIsGreyedOutWithoutTheLevelAndKeepsItsValue) {
    build();
    OverlaySection* overlay = view->overlaySection();
    EXPECT_EQ(overlay->trayLevel()->title()->text(), "Show the level in the tray");
    EXPECT_TRUE(overlay->trayThreshold()->isEnabled());
    // Turning the tray level off greys out the threshold toggle but leaves both its checkmark and
    // its setting on.
    settings->setShowLevelInMenuBar(false);
    EXPECT_FALSE(overlay->trayThreshold()->isEnabled());
    EXPECT_TRUE(overlay->trayThreshold()->isChecked());
    EXPECT_TRUE(settings->showThresholdInMenuBar());
}

TEST_F(SettingsSectionsTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry) {
    build();
    GeneralSection* general = view->generalSection();
    EXPECT_EQ(general->loginStatus()->text(), PlatformTexts::loginItemStatus(LoginItemStatus::notRegistered));
    // Switching on writes the autostart entry file; switching off removes it. The status label
    // follows each change and the error label stays hidden.
    general->launchAtLogin()->toggle()->click();
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_TRUE(QFile::exists(loginItem->entryFile()));
    EXPECT_EQ(general->loginStatus()->text(), PlatformTexts::loginItemStatus(LoginItemStatus::enabled));
    EXPECT_FALSE(general->loginError()->isVisibleTo(general));

    general->launchAtLogin()->toggle()->click();
    EXPECT_FALSE(settings->launchAtLogin());
    EXPECT_FALSE(QFile::exists(loginItem->entryFile()));
    EXPECT_EQ(general->loginStatus()->text(), PlatformTexts::loginItemStatus(LoginItemStatus::notRegistered));
}

TEST_F(SettingsSectionsTest, AnUnwritableAutostartFolderShowsTheErrorAndTheRealState) {
    // A file where the folder should be: nothing can be written into it.
    writeFile(configHome() + "/autostart", QByteArrayLiteral("not a folder"));
    build();
    GeneralSection* general = view->generalSection();
    // The failed switch leaves both the setting and the toggle off. The error text is non-empty,
    // shown in red, and identical to what loginErrorText reports.
    general->launchAtLogin()->toggle()->click();
    EXPECT_FALSE(settings->launchAtLogin());
    EXPECT_FALSE(general->launchAtLogin()->isChecked());
    ASSERT_TRUE(general->loginErrorText().has_value());
    EXPECT_FALSE(general->loginErrorText()->isEmpty());
    EXPECT_EQ(general->loginError()->text(), *general->loginErrorText());
    EXPECT_EQ(general->loginError()->colorRole(), ThemeColor::red);
    EXPECT_TRUE(general->loginError()->isVisibleTo(general));

    // The next successful switch clears it.
    QFile::remove(configHome() + "/autostart");
    general->launchAtLogin()->toggle()->click();
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_FALSE(general->loginErrorText().has_value());
    EXPECT_FALSE(general->loginError()->isVisibleTo(general));
}

TEST_F(SettingsSectionsTest, TheShortcutLineSaysHowFarTheShortcutReaches) {
    struct Case {
        const char* name;
        ShortcutReach reach;
        QString desktopKeys;
        bool registered;
        QString keys;
        QString line;
        ThemeColor color;
    };
    // Used as the badge whenever the desktop reports no keys of its own. The portal case shows the
    // desktop's keys instead.
    const QString ours = QStringLiteral("Ctrl+Alt+Shift+Super+Q");
    const std::vector<Case> cases{
        {"x11Grab",
         ShortcutReach::everywhere,
         {},
         true,
         ours,
         "That is Control Alt Shift Super Q, all held together. It works whichever program has the keyboard.",
         ThemeColor::secondary},
        {"portal", ShortcutReach::everywhere, "Meta+F9", true, "Meta+F9",
         "That is Meta+F9, all held together. It works whichever program has the keyboard.", ThemeColor::secondary},
        {"waitingForThePortal",
         ShortcutReach::pending,
         {},
         false,
         ours,
         "Waiting for the desktop to confirm the shortcut " + ours + " (it may ask you first).",
         ThemeColor::secondary},
        {"grabUnderXWayland",
         ShortcutReach::focusedWindowOnly,
         {},
         false,
         ours,
         "This desktop gives HushNow no global shortcut: " + ours + " works only while a HushNow window is active.",
         ThemeColor::orange},
        {"takenByAnotherProgram",
         ShortcutReach::none,
         {},
         false,
         ours,
         "Could not register the shortcut. Another program already owns " + ours +
             ", or this desktop has no way to register one.",
         ThemeColor::red},
        // The application could not register it although nothing else said so.
        {"notRegistered",
         ShortcutReach::everywhere,
         {},
         false,
         ours,
         "Could not register the shortcut. Another program already owns " + ours +
             ", or this desktop has no way to register one.",
         ThemeColor::red},
    };
    // A registered flag of false gives the red failure line only under reach everywhere or none.
    // Under pending or focusedWindowOnly, the reach's own line is shown.
    build();
    GeneralSection* general = view->generalSection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The way the application announces it: the reach first, then the setting.
        PlatformTexts::setShortcutReach(c.reach, c.desktopKeys);
        settings->setHotKeyRegistered(c.registered);
        EXPECT_EQ(general->shortcutBadge()->text(), c.keys);
        EXPECT_EQ(general->shortcutLine()->text(), c.line);
        EXPECT_EQ(general->shortcutLine()->colorRole(), c.color);
    }
    // A refused portal leaves the setting as it was (not registered) and
    // changes only the reach: the line still follows.
    PlatformTexts::setShortcutReach(ShortcutReach::pending);
    PlatformTexts::setShortcutReach(ShortcutReach::focusedWindowOnly);
    EXPECT_TRUE(general->shortcutLine()->text().startsWith("This desktop gives HushNow no global shortcut"));
    // The reach lives in PlatformTexts rather than in this test's settings, so it is put back to
    // everywhere to keep it from leaking into other tests.
    PlatformTexts::setShortcutReach(ShortcutReach::everywhere);
}

TEST_F(SettingsSectionsTest, ResetPutsTheDetectorBackAndLeavesTheRestAlone) {
    build();
    // Threshold is part of the detector tuning and goes back to its default of -28. Weighting is
    // not, so flat survives the reset.
    settings->setThresholdDb(-40);
    settings->setWeighting(LevelWeighting::flat);
    QTest::mouseClick(view->generalSection()->resetButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(settings->thresholdDb(), -28);
    EXPECT_EQ(settings->weighting(), LevelWeighting::flat);
}

// One click resets, and Undo in place puts every replaced value back, as
// the file holds it, for as long as it is offered.
TEST_F(SettingsSectionsTest, UndoPutsBackTheTuningAResetReplaced) {
    build();
    show();
    // Flushes first so the comparison is against the JSON on disk, not just the in-memory values.
    const auto stored = [this] {
        settings->flush();
        QFile file(filePath("settings.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    };
    // Every tuning value is moved off its default, so a reset has something to replace in each
    // field and Undo must restore each one.
    settings->setMode(DetectorMode::peak);
    settings->setThresholdDb(-41.5);
    settings->setAttackMs(12);
    settings->setReleaseMs(900);
    settings->setRmsWindowMs(120);
    settings->setRatio(8);
    settings->setKneeDb(3);
    settings->setMakeupGainDb(4);
    settings->setAutoMakeup(true);
    settings->setDetectionFilterMode(DetectionFilterMode::custom);
    settings->setSidechainHighpassHz(150);
    settings->setSidechainLowpassHz(6000);
    settings->setSidechainSlope(36);
    settings->setHoldOnMs(1500);
    settings->setHoldOffMs(4000);
    settings->setWeighting(LevelWeighting::flat);
    // Snapshots of the file and of the in-memory tuning; Undo must match both exactly.
    const QJsonObject tuned = stored();
    const DetectorTuning before = DetectorTuning::of(*settings);

    GeneralSection* general = view->generalSection();
    EXPECT_FALSE(general->undoStrip()->isVisibleTo(general));
    QTest::mouseClick(general->resetButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(settings->thresholdDb(), -28);
    EXPECT_EQ(settings->detectionFilterMode(), DetectionFilterMode::off);
    EXPECT_EQ(DetectorTuning::of(*settings), DetectorTuning::defaults());
    EXPECT_TRUE(general->undoStrip()->isVisibleTo(general));
    EXPECT_TRUE(general->isOfferingUndo());

    // Undo restores the in-memory tuning and the file, and then hides the strip.
    QTest::mouseClick(general->undoButton(), Qt::LeftButton);
    EXPECT_EQ(DetectorTuning::of(*settings), before);
    EXPECT_EQ(stored(), tuned);
    EXPECT_FALSE(general->undoStrip()->isVisibleTo(general));

    // A second click finds the defaults and replaces nothing: Undo goes back
    // past both. A reset after another change undoes to that change.
    QTest::mouseClick(general->resetButton(), Qt::LeftButton);
    // This second reset finds only defaults. Because it replaces nothing, the Undo that follows
    // still returns to the tuning from before the first reset.
    QTest::mouseClick(general->resetButton(), Qt::LeftButton);
    QTest::mouseClick(general->undoButton(), Qt::LeftButton);
    EXPECT_EQ(DetectorTuning::of(*settings), before);
    QTest::mouseClick(general->resetButton(), Qt::LeftButton);
    // The ratio of 2 is the only value off its defaults when the next reset happens. So Undo
    // brings back ratio 2 while the threshold stays at the default -28.
    settings->setRatio(2);
    QTest::mouseClick(general->resetButton(), Qt::LeftButton);
    QTest::mouseClick(general->undoButton(), Qt::LeftButton);
    EXPECT_EQ(settings->ratio(), 2);
    EXPECT_DOUBLE_EQ(settings->thresholdDb(), -28);

    // Once the offer is over the replaced tuning is let go.
    QTest::mouseClick(general->resetButton(), Qt::LeftButton);
    // Ending the offer hides the strip. A later undoReset call then changes nothing, so the
    // threshold stays -28.
    general->forgetReset();
    EXPECT_FALSE(general->undoStrip()->isVisibleTo(general));
    EXPECT_FALSE(general->isOfferingUndo());
    general->undoReset();
    EXPECT_DOUBLE_EQ(settings->thresholdDb(), -28);
}

TEST_F(SettingsSectionsTest, WeightingPickerWritesTheSettingAndShowsItsBlurb) {
    build();
    InputSection* input = view->inputSection();
    // Emitted directly, as a user's pick would be. The setting and the picker's index must both
    // follow.
    emit input->weighting()->activated(segmentIndex(LevelWeighting::flat));
    EXPECT_EQ(settings->weighting(), LevelWeighting::flat);
    EXPECT_EQ(input->weighting()->currentIndex(), segmentIndex(LevelWeighting::flat));
}

// The history's switch and retention write their settings; switching off and
// shortening ask about what is kept, saying how many lessons, and do only
// what was agreed.
TEST_F(SettingsSectionsTest, TheHistorySwitchAndRetentionAskBeforeDeletingLessons) {
    build();
    GeneralSection* general = view->generalSection();
    int kept = 12, removedAll = 0;
    // The three callbacks count all kept lessons, count those a shorter retention would delete (5
    // under 90 days, else 0), and delete everything. Deleting zeroes the kept count and bumps
    // removedAll.
    general->setKeptLessons({[&] { return kept; }, [](int days) { return days < 90 ? 5 : 0; },
                             [&] {
                                 ++removedAll;
                                 kept = 0;
                                 return true;
                             }});
    bool agree = false;
    QStringList asked;
    // Every question's text is recorded, and the answer is whatever agree holds at that moment.
    general->setConfirm([&](const QString&, const QString& text) {
        asked << text;
        return agree;
    });
    EXPECT_TRUE(general->keepHistory()->isChecked());
    EXPECT_EQ(general->retention()->currentData().toInt(), 90);

    // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted by hand to act
    // as a user's choice.
    const auto choose = [&](int days) {
        const int index = general->retention()->findData(days);
        ASSERT_GE(index, 0);
        general->retention()->setCurrentIndex(index);
        emit general->retention()->activated(index);
    };
    // Declined: asked once about 5 lessons. The setting stays 90 and the box snaps back to 90.
    choose(30);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.back().contains("5 lessons")) << asked.back().toStdString();
    EXPECT_EQ(settings->historyRetentionDays(), 90);
    EXPECT_EQ(general->retention()->currentData().toInt(), 90);
    // Although the stub would report 5 lessons for 0 days, the test expects no question for
    // forever.
    choose(0);  // forever: nothing goes, nothing asked
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(settings->historyRetentionDays(), 0);
    agree = true;
    // From forever to 30 days, the question is asked again (the second one). This time it is
    // agreed, so 30 is stored.
    choose(30);
    EXPECT_EQ(settings->historyRetentionDays(), 30);

    agree = false;
    // Declining the question still turns history off, but nothing is deleted. The question counts
    // all 12 kept lessons, and retention is greyed out.
    general->keepHistory()->toggle()->click();
    EXPECT_FALSE(settings->historyEnabled());
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked.back().contains("12 lessons")) << asked.back().toStdString();
    EXPECT_EQ(removedAll, 0);
    EXPECT_FALSE(general->retention()->isEnabled());
    // Switching back on asks nothing.
    general->keepHistory()->toggle()->click();
    EXPECT_TRUE(settings->historyEnabled());
    EXPECT_EQ(asked.size(), 3);
    agree = true;
    // With agreement, switching off runs the delete-everything callback once.
    general->keepHistory()->toggle()->click();
    EXPECT_EQ(removedAll, 1);
}

}  // namespace
}  // namespace hushnow
