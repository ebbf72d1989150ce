// The Train tab on the offscreen platform: recording through the view,
// leaving the tab, the saved profiles' rename, switch, play and delete, and
// audition under the pointer.
#include "app/platform/PlatformTexts.h"
#include "app/ui/controls/CheckBoxRow.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/train/AuditionOverlay.h"
#include "app/ui/train/BandCurveView.h"
#include "app/ui/train/LiveMatchBlock.h"
#include "app/ui/train/MatchRow.h"
#include "app/ui/train/ProfileRow.h"
#include "app/ui/train/SavedProfilesBlock.h"
#include "doubles/FakePlaybackEngine.h"
#include "tests/ui/train/TrainViewFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QFileInfo>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include <functional>

namespace hushnow {
namespace {

using test::FakePlaybackEngine;

// Runs the Train view tests over a fake playback engine whose shared record lets tests see what
// was played. The base SetUp calls makePlaybackEngine, and the record already exists by then
// because members are constructed before SetUp runs.
class TrainView_ : public test::TrainViewTest {
public:
    std::unique_ptr<PlaybackEngine> makePlaybackEngine() override {
        return std::make_unique<FakePlaybackEngine>(playback);
    }

    SavedProfilesBlock* saved() const { return view->savedProfiles(); }
    // Returns nullptr when the list is empty instead of reading front() of nothing.
    ProfileRow* firstRow() const { return saved()->rows().empty() ? nullptr : saved()->rows().front(); }
    // A trained profile with a recording, for the saved-profile tests.
    TrainedProfile recorded(const QString& name) {
        showView();  // the room is learned only while the view is on screen
        listenInQuietRoom();
        const std::optional<TrainedProfile> p = record(name);
        // EXPECT rather than ASSERT lets this helper still return a value. After a failure it
        // returns a default-built profile, and the test's own checks then fail.
        EXPECT_TRUE(p.has_value());
        return p.value_or(TrainedProfile{});
    }
    static void typeInto(QLineEdit* field, const QString& text) {
        // Select-all and Backspace clear the field by keystrokes, as a user would. An empty text
        // then leaves the field empty, which the rename cases rely on.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    void sendLeave(QWidget* w) {
        // Sends Leave synchronously to the widget, as if the pointer had left it, so its handler
        // has run by the time sendLeave returns.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
    }

    // Shared with the fake engine, which records in it each file it was asked to play.
    FakePlaybackEngine::Shared playback;
};

TEST_F(TrainView_, RecordingSavesAProfileWithItsRecordingAndSwitchesToTrained) {
    showView();
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    listenInQuietRoom();
    RecorderBlock* r = view->recorder();
    EXPECT_EQ(r->hint(), QString());  // the room has been heard long enough

    // Leading blanks and a trailing tab are typed so the saved name shows they are trimmed to
    // Laughter.
    r->nameField()->setText("  Laughter\t");
    click(r->startButton());
    ASSERT_TRUE(monitor->trainer().isTraining());
    EXPECT_FALSE(r->nameField()->isEnabled());
    EXPECT_TRUE(r->stopButton()->isVisible());
    EXPECT_TRUE(r->cancelButton()->isVisible());
    EXPECT_FALSE(r->startButton()->isVisible());
    loudSound(20);
    // Twenty-three advances give 2.3 s in the Stop title, so each advance counts 0.1 s. refresh
    // then redraws the button.
    for (int k = 0; k < 23; ++k) monitor->trainer().advanceTrainingClock();
    r->refresh();
    EXPECT_EQ(r->stopButton()->text(), "Stop  2.3 s");
    EXPECT_TRUE(r->recordingArea()->isVisible());
    // The live bands peak at the sound's band.
    const std::vector<float>& live = r->liveCurve()->weights();
    ASSERT_EQ(live.size(), 32u);
    // The live bands are divided by their largest value, so the peak is exactly 1 whatever the
    // sound's level.
    EXPECT_FLOAT_EQ(*std::max_element(live.begin(), live.end()), 1.0f);

    click(r->stopButton());
    ASSERT_FALSE(monitor->trainer().isTraining());
    ASSERT_EQ(monitor->profiles().profiles().size(), 1u);
    const TrainedProfile& p = monitor->profiles().profiles().front();
    EXPECT_EQ(p.name, "Laughter");
    ASSERT_TRUE(p.recordingFilename.has_value());
    EXPECT_EQ(recordings(), QStringList{QString::fromStdString(*p.recordingFilename)});
    // Saving a profile switches detection to trained mode, which is also why the use-for-detection
    // button stays hidden at the end.
    EXPECT_EQ(settings->detectionFilterMode(), DetectionFilterMode::trained);

    // The name field is emptied after a successful save, unlike after the short recording in the
    // next test.
    EXPECT_EQ(r->nameField()->text(), QString());
    EXPECT_TRUE(r->learnedArea()->isVisible());
    EXPECT_EQ(r->learnedTitle()->text(), "Learned curve for Laughter");
    EXPECT_EQ(r->learnedStrongest()->text(), "Strongest around " + QString::fromStdString(p.dominantBandLabel()) + ".");
    EXPECT_EQ(r->message(), QString());
    // It shows up in the live match and the saved profiles.
    ASSERT_EQ(view->liveMatch()->matchRows().size(), 1u);
    EXPECT_EQ(view->liveMatch()->matchRows().front()->name(), "Laughter");
    ASSERT_EQ(saved()->rows().size(), 1u);
    EXPECT_EQ(firstRow()->nameLabel()->text(), "Laughter");
    EXPECT_FALSE(saved()->useForDetectionButton()->isVisible());
}

TEST_F(TrainView_, AnEmptyNameCannotStartAndAShortRecordingTeachesNothing) {
    showView();
    RecorderBlock* r = view->recorder();
    r->nameField()->setText("Talking");
    // A name alone is not enough: Start stays disabled until the monitor is listening.
    EXPECT_FALSE(r->startButton()->isEnabled());  // not listening
    EXPECT_EQ(r->hint(), RecorderBlock::notListeningText());
    EXPECT_TRUE(r->hint().contains(PlatformTexts::shortcut()));
    EXPECT_EQ(r->hintSymbol(), "exclamationmark.triangle");

    monitor->start();
    r->refresh();
    // Once listening, but with the room not yet learned, the hint changes to the learning text
    // with the hourglass symbol.
    EXPECT_EQ(r->hint(), RecorderBlock::learningRoomText);
    EXPECT_EQ(r->hintSymbol(), "hourglass");
    // A name made only of blanks counts as empty and keeps Start disabled.
    r->nameField()->setText(" \t ");
    EXPECT_FALSE(r->startButton()->isEnabled());
    r->nameField()->setText("Talking");
    EXPECT_TRUE(r->startButton()->isEnabled());

    quietRoom(40);
    click(r->startButton());
    loudSound(5);  // a quarter of a second
    click(r->stopButton());
    // Five ticks of 50 ms are too short to learn from, so nothing is saved: no profile and no
    // recording file.
    EXPECT_EQ(r->message(), RecorderBlock::nothingLearnedText);
    EXPECT_FALSE(r->lastTrained().has_value());
    EXPECT_FALSE(r->learnedArea()->isVisible());
    EXPECT_TRUE(monitor->profiles().profiles().empty());
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_EQ(r->nameField()->text(), "Talking");  // kept for another try

    // Starting again clears the message.
    click(r->startButton());
    EXPECT_EQ(r->message(), QString());
}

TEST_F(TrainView_, ReturnStartsAndStopsTheRecording) {
    showView();
    listenInQuietRoom();
    RecorderBlock* r = view->recorder();
    r->nameField()->setFocus();
    QTest::keyClicks(r->nameField(), "Whistle");
    QTest::keyClick(r->nameField(), Qt::Key_Return);
    ASSERT_TRUE(monitor->trainer().isTraining());
    loudSound(20);
    // Return is sent to the view itself while recording, and it stops and saves.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_FALSE(monitor->trainer().isTraining());
    EXPECT_EQ(monitor->profiles().profiles().size(), 1u);
}

// Return presses the button that has the focus; the recorder's own default
// (Start, then Stop) is Return's only from the name field.
TEST_F(TrainView_, ReturnPressesTheFocusedButtonAndStartsOnlyFromTheName) {
    showView();
    listenInQuietRoom();
    RecorderBlock* r = view->recorder();
    // Counts test-tone clicks across all cases, so the tone counts below are cumulative.
    QSignalSpy tones(view->liveMatch()->testToneButton(), &BorderedButton::clicked);
    struct Case {
        const char* name;
        bool recording;                              // before Return
        std::function<QWidget*(TrainView_&)> focus;  // where the focus is when Return comes
        bool recordingAfter;
        std::size_t profilesAfter;
        int tonesAfter;
    };
    const auto recorder = [](TrainView_& t) { return t.view->recorder(); };
    // The cases run in order on one fixture. profilesAfter and tonesAfter therefore include
    // everything earlier cases did, not just the current case.
    const Case cases[] = {
        {"the name field starts", false, [&](TrainView_& t) { return recorder(t)->nameField(); }, true, 0, 0},
        {"Stop stops and saves", true, [&](TrainView_& t) { return recorder(t)->stopButton(); }, false, 1, 0},
        {"Cancel cancels", true, [&](TrainView_& t) { return recorder(t)->cancelButton(); }, false, 1, 0},
        {"Test tone sounds and records nothing", false,
         [](TrainView_& t) { return t.view->liveMatch()->testToneButton(); }, false, 1, 1},
        {"elsewhere does nothing", false,
         [](TrainView_& t) {
             t.settings->setAuditionEnabled(true);  // shows the tone's shape picker
             return t.view->liveMatch()->shapePicker();
         },
         false, 1, 1},
        {"a second Return after starting from the name field stops and saves", true,
         [](TrainView_& t) { return t.view->window()->focusWidget(); }, false, 2, 1},
    };
    // In the last case the focus is whatever widget the window holds after Return started the
    // recording from the name field, which is disabled while recording. Return there must still
    // stop and save.
    for (const Case& c : cases) {
        r->nameField()->setText("Chatter");
        // Recording cases start from the name field and feed 20 ticks, one second of sound, so
        // Stop has enough to save.
        if (c.recording) {
            r->nameField()->setFocus();
            QTest::keyClick(r->nameField(), Qt::Key_Return);
            loudSound(20);
        }
        ASSERT_EQ(monitor->trainer().isTraining(), c.recording) << c.name;
        QWidget* focus = c.focus(*this);
        // A hidden target could not hold the focus. Asserting visibility makes a missing widget
        // fail here rather than show up later as a wrong count.
        ASSERT_TRUE(focus->isVisible()) << c.name;
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(monitor->trainer().isTraining(), c.recordingAfter) << c.name;
        EXPECT_EQ(monitor->profiles().profiles().size(), c.profilesAfter) << c.name;
        EXPECT_EQ(tones.count(), c.tonesAfter) << c.name;
        // Only the name-field case leaves a recording running. It is cancelled so the next case
        // starts idle without adding a profile.
        if (monitor->trainer().isTraining()) {
            loudSound(20);
            click(r->cancelButton());
        }
    }
}

// The hint names the switch every desktop has, and the shortcut only where
// it works from any program, as Home's status line does.
TEST_F(TrainView_, TheNotListeningHintNamesOnlyWhatWorksHere) {
    // The key text appears in the hint only when the shortcut reaches everywhere.
    const QString keys = QStringLiteral("Ctrl+Alt+Shift+Super+Q");
    struct Case {
        ShortcutReach reach;
        QString hint;
    };
    // Only everywhere adds the keys; pending, focusedWindowOnly and none all give the same text
    // without them.
    for (const Case& c : {Case{ShortcutReach::everywhere, "Start listening first (the switch on the Home tab, or " +
                                                              keys + "). Training needs live audio."},
                          Case{ShortcutReach::pending,
                               "Start listening first (the switch on the Home tab). Training needs live audio."},
                          Case{ShortcutReach::focusedWindowOnly,
                               "Start listening first (the switch on the Home tab). Training needs live audio."},
                          Case{ShortcutReach::none,
                               "Start listening first (the switch on the Home tab). Training needs live audio."}}) {
        PlatformTexts::setShortcutReach(c.reach);
        view->recorder()->refresh();
        EXPECT_EQ(view->recorder()->hint(), c.hint) << static_cast<int>(c.reach);
        EXPECT_FALSE(view->recorder()->hint().contains("tray")) << static_cast<int>(c.reach);
    }
    // The reach is set through a static call, so it is put back to everywhere for the tests that
    // follow.
    PlatformTexts::setShortcutReach(ShortcutReach::everywhere);
}

TEST_F(TrainView_, CancelLeavesNothingOnDisk) {
    showView();
    listenInQuietRoom();
    RecorderBlock* r = view->recorder();
    r->nameField()->setText("Chairs");
    click(r->startButton());
    loudSound(20);
    // Some frames must be captured first, so the zero after Cancel shows they were discarded.
    ASSERT_GT(monitor->trainer().capturedFrames(), 0u);
    click(r->cancelButton());
    EXPECT_FALSE(monitor->trainer().isTraining());
    EXPECT_EQ(monitor->trainer().capturedFrames(), 0u);
    EXPECT_TRUE(monitor->profiles().profiles().empty());
    EXPECT_TRUE(recordings().isEmpty());
    // Not even the profiles file is written when nothing was kept.
    EXPECT_FALSE(QFileInfo::exists(monitor->profiles().url()));
    EXPECT_EQ(r->nameField()->text(), "Chairs");
    EXPECT_FALSE(r->recordingArea()->isVisible());
}

// Holds one way to leave the tab and, unless it is null, the way back. Quitting has no way back.
struct LeaveCase {
    const char* name;
    std::function<void(test::TrainViewTest&)> leave;
    std::function<void(test::TrainViewTest&)> comeBack;
};

class LeavingTheTab : public TrainView_, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTheTab, CancelsTheRecordingAndSilencesEverything) {
    const LeaveCase& c = GetParam();
    // A saved profile with a recording gives its row a Play button to start playback from.
    auto p = recorded("Talking");
    showView();
    EXPECT_TRUE(view->isOnScreen());
    // While on screen the view holds one spectrum client and refreshes the recorder fast. Leaving
    // must drop both.
    EXPECT_EQ(monitor->spectrumClients(), 1);
    EXPECT_TRUE(view->recorderRefresh()->isFast());

    // A recording playing, a tone sounding and another recording under way.
    click(firstRow()->playButton());
    ASSERT_TRUE(output->isPlaying());
    output->audition(800, -30, ToneShape::sine);
    view->recorder()->nameField()->setText("Laughing");
    click(view->recorder()->startButton());
    loudSound(12);
    ASSERT_TRUE(monitor->trainer().isTraining());

    // Whatever the way out, the recording is cancelled, nothing new is saved and every output
    // falls silent.
    c.leave(*this);
    EXPECT_FALSE(view->isOnScreen()) << c.name;
    EXPECT_FALSE(monitor->trainer().isTraining()) << c.name;
    EXPECT_EQ(monitor->trainer().capturedFrames(), 0u) << c.name;
    EXPECT_EQ(monitor->profiles().profiles().size(), 1u) << c.name;
    EXPECT_EQ(output->targetAmplitude(), 0.0) << c.name;
    EXPECT_FALSE(output->isAuditioning()) << c.name;
    EXPECT_FALSE(output->isPlaying()) << c.name;
    EXPECT_EQ(monitor->spectrumClients(), 0) << c.name;
    EXPECT_FALSE(view->recorderRefresh()->isFast()) << c.name;
    EXPECT_FALSE(view->matchRefresh()->isFast()) << c.name;

    // Off screen the room is not learned.
    const int room = monitor->trainer().backgroundCount();
    // qWait runs the event loop for 200 ms, giving any timer the chance to feed the room count.
    QTest::qWait(200);
    EXPECT_EQ(monitor->trainer().backgroundCount(), room) << c.name;

    if (c.comeBack) {
        c.comeBack(*this);
        EXPECT_TRUE(view->isOnScreen()) << c.name;
        EXPECT_EQ(monitor->spectrumClients(), 1) << c.name;
        EXPECT_TRUE(view->recorderRefresh()->isFast()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTheTab,
    ::testing::Values(
        LeaveCase{"another tab", [](test::TrainViewTest& t) { t.navigation.setSelectedTab(MainTab::settings); },
                  [](test::TrainViewTest& t) { t.navigation.setSelectedTab(MainTab::train); }},
        LeaveCase{"window closed", [](test::TrainViewTest& t) { t.view->close(); },
                  [](test::TrainViewTest& t) { t.view->show(); }},
        LeaveCase{"window minimised", [](test::TrainViewTest& t) { t.view->setWindowState(Qt::WindowMinimized); },
                  [](test::TrainViewTest& t) { t.view->setWindowState(Qt::WindowNoState); }},
        LeaveCase{"application quitting",
                  [](test::TrainViewTest&) {
                      // Emits aboutToQuit on the application without quitting. The direct
                      // connection runs its handlers before this call returns.
                      QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
                  },
                  nullptr}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may not hold spaces, so spaces become underscores.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// view.reset destroys the view mid-recording with a tone sounding, and destruction must stop both
// and release the spectrum. TearDown later resets the already-empty pointer.
TEST_F(TrainView_, TheViewGoneWhileRecordingLeavesNothingRunning) {
    recorded("Talking");
    showView();
    view->recorder()->nameField()->setText("Laughing");
    click(view->recorder()->startButton());
    output->audition(800, -30, ToneShape::sine);
    view.reset();
    EXPECT_FALSE(monitor->trainer().isTraining());
    EXPECT_FALSE(output->isAuditioning());
    EXPECT_EQ(monitor->spectrumClients(), 0);
}

struct RenameCase {
    const char* name;
    QString typed;
    std::string expected;
    // How the typed name is committed: Return, the Rename button, or collapsing the row.
    std::function<void(ProfileRow*)> submit;
};

class Renaming : public TrainView_, public ::testing::WithParamInterface<RenameCase> {};

// A non-blank name is taken exactly as typed, including a trailing space, unlike a new recording's
// name, which is trimmed. An empty or blank name leaves Talking in place.
TEST_P(Renaming, TakesTheTypedNameButNeverAnEmptyOne) {
    const RenameCase& c = GetParam();
    recorded("Talking");
    showView();
    ProfileRow* row = firstRow();
    click(row->expandButton());
    ASSERT_TRUE(row->isExpanded());
    ASSERT_TRUE(row->nameField()->isVisible());
    EXPECT_EQ(row->nameField()->text(), "Talking");
    typeInto(row->nameField(), c.typed);
    c.submit(row);
    EXPECT_EQ(monitor->profiles().profiles().front().name, c.expected) << c.name;
    // Collapsing hides the field, so its text is checked only while the row stays open.
    if (row->isExpanded()) {
        EXPECT_EQ(row->nameField()->text(), QString::fromStdString(c.expected)) << c.name;
    }
}

const auto pressReturn = [](ProfileRow* r) { QTest::keyClick(r->nameField(), Qt::Key_Return); };
const auto clickRename = [](ProfileRow* r) { TrainView_::click(r->renameButton()); };
const auto collapse = [](ProfileRow* r) {
    TrainView_::click(r->expandButton());
    // Clicking the expand button of an open row collapses it, and in these cases that commits the
    // rename.
    EXPECT_FALSE(r->isExpanded());
};

INSTANTIATE_TEST_SUITE_P(Cases, Renaming,
                         ::testing::Values(RenameCase{"Return", "Chatter", "Chatter", pressReturn},
                                           RenameCase{"Rename button", "Chatter ", "Chatter ", clickRename},
                                           RenameCase{"collapsing", "Chatter", "Chatter", collapse},
                                           RenameCase{"emptied, Return", "", "Talking", pressReturn},
                                           RenameCase{"blanks, Rename button", "  ", "Talking", clickRename},
                                           RenameCase{"emptied, collapsing", "", "Talking", collapse}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Drops every character that is not a letter or digit, so "emptied,
                             // Return" becomes emptiedReturn. The cast keeps isalnum away from
                             // negative char values.
                             std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                             return name;
                         });

TEST_F(TrainView_, TheSwitchChangesTheDetectorsActiveWeights) {
    const TrainedProfile p = recorded("Talking");
    showView();
    // The monitor's active weights follow the store without the test calling anything, so it waits
    // up to five seconds for them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->activeWeights().size() == 1; }, 5000));
    ProfileRow* row = firstRow();
    EXPECT_TRUE(row->enabledSwitch()->isChecked());

    click(row->enabledSwitch());
    EXPECT_FALSE(monitor->profiles().profiles().front().isEnabled);
    // Switching the profile off leaves no active weights and marks its live-match row as not
    // enabled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->activeWeights().empty(); }, 5000));
    EXPECT_EQ(view->liveMatch()->matchRows().front()->isEnabledProfile(), false);

    click(row->enabledSwitch());
    EXPECT_TRUE(monitor->profiles().profiles().front().isEnabled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->activeWeights().size() == 1; }, 5000));
    // Switched back on, the one active set equals the trained profile's own weights.
    EXPECT_EQ(monitor->activeWeights().front(), p.weights);
}

TEST_F(TrainView_, DeleteAsksFirstAndRemovesTheRecordingOnlyWhenConfirmed) {
    recorded("Talking");
    showView();
    ProfileRow* row = firstRow();
    const QString recording = recordings().value(0);
    ASSERT_FALSE(recording.isEmpty());

    // The first click only asks; the profile and its file stay until the delete is confirmed.
    click(row->deleteButton());
    EXPECT_TRUE(row->isAskingToDelete());
    // The question quotes the profile name between curly quotation marks.
    EXPECT_EQ(row->deleteQuestion(), QString::fromUtf8("Delete \u201cTalking\u201d and its recording?"));
    EXPECT_TRUE(row->confirmDeleteButton()->isVisible());
    EXPECT_EQ(monitor->profiles().profiles().size(), 1u);
    EXPECT_EQ(recordings(), QStringList{recording});

    // Keep withdraws the question and changes nothing.
    click(row->keepButton());
    EXPECT_FALSE(row->isAskingToDelete());
    EXPECT_EQ(monitor->profiles().profiles().size(), 1u);
    EXPECT_EQ(recordings(), QStringList{recording});

    // Playback is started first so the test shows that confirming the delete stops the recording
    // before its file is removed.
    click(row->playButton());
    ASSERT_TRUE(output->isPlaying());
    click(row->deleteButton());
    click(row->confirmDeleteButton());
    EXPECT_TRUE(monitor->profiles().profiles().empty());
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_FALSE(output->isPlaying());  // it was stopped before its file went
    EXPECT_TRUE(saved()->rows().empty());
    // With the last profile gone, both blocks show their nothing-trained note.
    EXPECT_TRUE(saved()->nothingTrained()->isVisible());
    EXPECT_TRUE(view->liveMatch()->nothingTrained()->isVisible());
}

TEST_F(TrainView_, PlayTogglesTheRecordingOfItsRow) {
    const TrainedProfile p = recorded("Talking");
    showView();
    ProfileRow* row = firstRow();
    ASSERT_TRUE(row->playButton()->isVisible());
    // The button's symbolName property names the icon it shows: play.fill when idle and stop.fill
    // while playing.
    EXPECT_EQ(row->playButton()->property("symbolName").toString(), "play.fill");
    click(row->playButton());
    EXPECT_TRUE(output->isPlaying());
    ASSERT_EQ(playback.played.size(), 1u);
    // The fake records full paths, so only the file name is compared with the profile's.
    EXPECT_EQ(QFileInfo(QString::fromStdString(playback.played.front())).fileName(),
              QString::fromStdString(*p.recordingFilename));
    EXPECT_EQ(row->playButton()->property("symbolName").toString(), "stop.fill");

    click(row->playButton());
    EXPECT_FALSE(output->isPlaying());
    EXPECT_EQ(row->playButton()->property("symbolName").toString(), "play.fill");

    // A profile whose file went offers no playback and says why once expanded.
    QFile::remove(recordingsFolder() + "/" + QString::fromStdString(*p.recordingFilename));
    // Renaming changes the store, so the row refreshes and finds its recording missing.
    monitor->profiles().rename(p, "Talking again");
    // isVisibleTo(row) checks that the button is hidden within the row itself.
    EXPECT_FALSE(row->playButton()->isVisibleTo(row));
    click(row->expandButton());
    EXPECT_TRUE(row->noRecordingNote()->isVisible());
}

TEST_F(TrainView_, RowsKeepTheOpenRowAndItsEditedNameOverAStoreChange) {
    const TrainedProfile talking = recorded("Talking");
    const std::optional<TrainedProfile> laughing = record("Laughing");
    ASSERT_TRUE(laughing.has_value());
    showView();
    ASSERT_EQ(saved()->rows().size(), 2u);
    ProfileRow* second = saved()->rows()[1];
    click(second->expandButton());
    second->nameField()->setFocus();
    // Giggl is typed but not submitted and the cursor is moved to 2, so both the unsaved text and
    // the cursor position can be checked after the list changes.
    typeInto(second->nameField(), "Giggl");
    second->nameField()->setCursorPosition(2);

    // Elsewhere the list changes: a profile switched off, another trained.
    click(saved()->rows()[0]->enabledSwitch());
    // Recording Clapping adds a third row after the one being edited.
    ASSERT_TRUE(record("Clapping").has_value());

    ASSERT_EQ(saved()->rows().size(), 3u);
    EXPECT_EQ(saved()->rows()[1], second);  // the same row, not a new one
    EXPECT_TRUE(second->isExpanded());
    EXPECT_EQ(second->nameField()->text(), "Giggl");
    EXPECT_EQ(second->nameField()->cursorPosition(), 2);
    // The open row is tracked by profile id, so it stays open while rows change around it.
    EXPECT_EQ(saved()->expandedId(), laughing->id);

    // Expanding another collapses this one without renaming it.
    click(saved()->rows()[2]->expandButton());
    EXPECT_FALSE(second->isExpanded());
    EXPECT_TRUE(saved()->rows()[2]->isExpanded());
    // Opening another row drops the unsaved Giggl instead of renaming, unlike collapsing the row
    // itself in the rename cases.
    EXPECT_EQ(monitor->profiles().profiles()[1].name, "Laughing");
    EXPECT_EQ(saved()->rows()[0]->profile().name, talking.name);
}

TEST_F(TrainView_, UseTheseForDetectionOnlyWithProfilesAndAnotherCircuit) {
    showView();
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    EXPECT_FALSE(saved()->useForDetectionButton()->isVisibleTo(view.get()));  // nothing trained
    recorded("Talking");
    // Recording switched the mode to trained, so voice is set again for the button to appear.
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    ASSERT_TRUE(saved()->useForDetectionButton()->isVisible());
    click(saved()->useForDetectionButton());
    EXPECT_EQ(settings->detectionFilterMode(), DetectionFilterMode::trained);
    // Once trained is the active mode, the button hides again.
    EXPECT_FALSE(saved()->useForDetectionButton()->isVisible());
}

TEST_F(TrainView_, AuditionFollowsThePointerAndStopsWhenItLeaves) {
    showView();
    listenInQuietRoom();
    AuditionOverlay* overlay = view->liveMatch()->overlay();
    ASSERT_EQ(overlay->size(), view->liveMatch()->spectrum()->size());

    settings->setAuditionEnabled(false);
    // Halfway across the overlay lands on 20 × √1000 ≈ 632 Hz, the midpoint of a log scale from 20
    // Hz to 20 kHz, checked within 1%.
    QTest::mouseMove(overlay, QPoint(overlay->width() / 2, 40));
    ASSERT_TRUE(overlay->hoverHz().has_value());
    EXPECT_NEAR(*overlay->hoverHz(), 20 * std::sqrt(1000.0), 20 * std::sqrt(1000.0) * 0.01);
    EXPECT_FALSE(output->isAuditioning());  // marked, not heard

    click(view->liveMatch()->auditionBox());
    ASSERT_TRUE(settings->auditionEnabled());
    EXPECT_TRUE(view->liveMatch()->shapePicker()->isVisible());
    settings->setAuditionShape(ToneShape::triangle);
    EXPECT_EQ(view->liveMatch()->auditionControls()->toolTip(), LiveMatchBlock::shapeHelp(ToneShape::triangle));
    view->liveMatch()->refresh();
    // A quarter of the way across now sounds a tone at exactly the hover frequency, in the
    // triangle shape, loud enough to hear.
    QTest::mouseMove(overlay, QPoint(overlay->width() / 4, 60));
    EXPECT_TRUE(output->isAuditioning());
    EXPECT_NEAR(output->targetFrequency(), *overlay->hoverHz(), 1e-9);
    EXPECT_EQ(output->shape(), ToneShape::triangle);
    EXPECT_GE(output->targetAmplitude(), 0.02);
    // The rightmost pixel maps close to 20 kHz on the scale, yet the tone is held at 18000 Hz.
    QTest::mouseMove(overlay, QPoint(overlay->width() - 1, 60));
    EXPECT_EQ(output->targetFrequency(), 18000.0);  // the engine's highest

    // Leaving clears the marker, stops the tone and brings the amplitude to zero.
    sendLeave(overlay);
    EXPECT_FALSE(overlay->hoverHz().has_value());
    EXPECT_FALSE(output->isAuditioning());
    EXPECT_EQ(output->targetAmplitude(), 0.0);
}

// On an interactive board: a finger on the spectrum plays the tone under it,
// follows it as it slides, and lifting it stops the tone (no pointer leaves).
TEST_F(TrainView_, AuditionFollowsAFingerAndStopsWhenItIsLifted) {
    showView();
    listenInQuietRoom();
    settings->setAuditionEnabled(true);
    view->liveMatch()->refresh();
    AuditionOverlay* overlay = view->liveMatch()->overlay();
    QWidget* window = overlay->window();
    // Touch events go to the window, so overlay points at half height are mapped into window
    // coordinates.
    const auto at = [&](int x) { return overlay->mapTo(window, QPoint(x, overlay->height() / 2)); };
    // The test owns the touch device and frees it when the test ends.
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QPointingDevice* finger = device.get();

    QTest::touchEvent(window, finger).press(0, at(overlay->width() / 4));
    ASSERT_TRUE(output->isAuditioning());
    const double first = output->targetFrequency();
    QTest::touchEvent(window, finger).move(0, at(overlay->width() / 2));
    // Sliding right raises the frequency, since the scale rises from left to right.
    EXPECT_GT(output->targetFrequency(), first);
    QTest::touchEvent(window, finger).release(0, at(overlay->width() / 2));
    EXPECT_FALSE(overlay->hoverHz().has_value());
    EXPECT_FALSE(output->isAuditioning());
}

// frequencyAt spreads 20 Hz to 20 kHz logarithmically over the width, so the middle gives 20 ×
// 1000^(300/600) ≈ 632.456. Positions past either end clamp, as 900 and -5 show.
TEST(AuditionOverlay, MapsThePointerToFrequencyAndLevel) {
    EXPECT_DOUBLE_EQ(AuditionOverlay::frequencyAt(0, 600), 20);
    EXPECT_NEAR(AuditionOverlay::frequencyAt(300, 600), 632.456, 1e-3);
    EXPECT_DOUBLE_EQ(AuditionOverlay::frequencyAt(600, 600), 20000);
    EXPECT_DOUBLE_EQ(AuditionOverlay::frequencyAt(900, 600), 20000);
    EXPECT_DOUBLE_EQ(AuditionOverlay::frequencyAt(-5, 600), 20);
    // markerX is its inverse, putting 632.456 Hz back at x = 300.
    EXPECT_NEAR(AuditionOverlay::markerX(632.456, 600), 300, 1e-3);
    // 20000 shows in kHz with two decimals, while 632.456 shows as whole Hz.
    EXPECT_EQ(AuditionOverlay::markerLabel(20000), "20.00 kHz");
    EXPECT_EQ(AuditionOverlay::markerLabel(632.456), "632 Hz");

    // With no frame the level is -60.
    EXPECT_EQ(AuditionOverlay::levelAt(std::nullopt, 1000), -60);
    std::vector<float> bins(1024);
    for (std::size_t i = 0; i < bins.size(); ++i) bins[i] = -static_cast<float>(i);
    // 1024 bins cover up to half of 48 kHz: 24000 / 1024 = 23.4375 Hz a bin.
    const SpectrumFrame frame(bins, 48000);                 // 23.4375 Hz a bin
    // 1000 / 23.4375 = 42.67 reads bin 42, so the index is truncated rather than rounded.
    EXPECT_EQ(AuditionOverlay::levelAt(frame, 1000), -42);  // bin 42.67
    EXPECT_EQ(AuditionOverlay::levelAt(frame, 5), -1);      // never the DC bin
    // 30000 Hz lies past the last bin and reads bin 1023.
    EXPECT_EQ(AuditionOverlay::levelAt(frame, 30000), -1023);
}

// barFraction is 0 at -70 dB, 0.5 at -40 and 1 at -10, so it is linear over that span and clamped
// beyond it, as 3 dB shows. The two lowest scores read as --.
TEST(MatchRow, BarAndScoreText) {
    struct Case {
        double score, fraction;
        const char* text;
    };
    for (const Case& c : {Case{-120, 0, "--"}, Case{-119, 0, "--"}, Case{-70, 0, "-70 dB"}, Case{-40, 0.5, "-40 dB"},
                          Case{-10, 1, "-10 dB"}, Case{3, 1, "3 dB"}}) {
        EXPECT_DOUBLE_EQ(MatchRow::barFraction(c.score), c.fraction) << c.score;
        EXPECT_EQ(MatchRow::scoreText(c.score), c.text) << c.score;
    }
}

// 320 px over 32 bands gives 10 px each. Each bar is 8 wide, starting 1 px in, so band 3 sits at x
// 31 and band 4 at x 41.
TEST(BandCurveView, BarsAndLabels) {
    std::vector<float> w(32, 0.5f);
    w[3] = 0.01f;
    w[4] = 1.5f;
    const auto bars = BandCurveView::bars(w, 320, 116);  // 100 high to draw in
    ASSERT_EQ(bars.size(), 32u);
    EXPECT_EQ(bars[3].rect, QRectF(31, 99, 8, 1));  // a whisker still shows, faint
    EXPECT_DOUBLE_EQ(bars[3].opacity, 0.15);
    EXPECT_EQ(bars[4].rect, QRectF(41, 0, 8, 100));  // limited to 1
    EXPECT_DOUBLE_EQ(bars[4].opacity, 0.85);
    // A weight of 0.5 fills half of the 100 px, from y 50 down to the base at 100.
    EXPECT_EQ(bars[0].rect, QRectF(1, 50, 8, 50));
    // No weights give no bars.
    EXPECT_TRUE(BandCurveView::bars({}, 320, 116).empty());

    const auto labels = BandCurveView::labels(32, 320, 116);
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[2].band, 16);
    // Label 2 marks band 16, centred at 16 × 10 + 5 = 165 across and at y 109, below the 100 px of
    // bars.
    EXPECT_EQ(labels[2].centre, QPointF(165, 109));
}

TEST(RecorderBlock, NamesAndLiveBands) {
    // recordingName trims outer blanks, keeps inner ones, and names blank input Untitled.
    EXPECT_EQ(RecorderBlock::recordingName(" \tLaughter \t"), "Laughter");
    EXPECT_EQ(RecorderBlock::recordingName(" \t "), "Untitled");
    EXPECT_EQ(RecorderBlock::recordingName("Door  slam"), "Door  slam");
    // stopTitle rounds to one decimal after two spaces.
    EXPECT_EQ(RecorderBlock::stopTitle(2.34), "Stop  2.3 s");
    // Empty input gives 32 zeros and all-zero input stays zeros. Otherwise each value is divided
    // by the largest, so 1, 4, 2 become 0.25, 1, 0.5.
    EXPECT_EQ(RecorderBlock::normalisedBands({}), std::vector<float>(32, 0.0f));
    EXPECT_EQ(RecorderBlock::normalisedBands(std::vector<double>(32, 0.0)), std::vector<float>(32, 0.0f));
    EXPECT_EQ(RecorderBlock::normalisedBands({1, 4, 2}), (std::vector<float>{0.25f, 1, 0.5f}));
}

}  // namespace
}  // namespace hushnow
