/*
 * Drives HistoryView against a real LessonStore and Settings inside a temporary XDG home. The
 * fixture fills the store with synthetic weekday lessons, then builds and shows the view. The
 * tests cover listing order, grouping by week, selection and chart detail, each lesson's own
 * calibration, and keeping the scroll position, selection and focus while the live lesson is
 * rewritten. They also cover pausing while minimised, delete and export through injected confirm,
 * file-chooser and report callbacks, failures from a locked database or a missing folder, notices
 * when the store's file cannot be used, and the retention control. The view is expected to follow
 * the store's writes without being told.
 */
#include "app/history/LessonCsv.h"
#include "app/history/LessonStore.h"
#include "app/settings/Settings.h"
#include "app/ui/history/HistoryView.h"
#include "app/ui/history/LessonChart.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/ui/QtTestApplication.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace hushnow {
namespace {

// The start lies long before now, so tests that add lessons from it switch retention off first;
// tests that need recent lessons use the current time instead.
const QDateTime firstLesson = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);

// A history of `count` lessons, one a weekday at 8:00, each 45 minutes
// with a loud stretch and a sign.
class HistoryViewTest : public TemporaryXdgHome {
protected:
    // The store is built with no path, so it opens LessonStore::defaultPath() under the temporary
    // home.
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        settings = std::make_unique<Settings>(filePath("settings.json"));
        store = std::make_unique<LessonStore>();
    }
    // The view is given the store and the settings, so it is destroyed before them, and the
    // temporary home goes last.
    void TearDown() override {
        view.reset();
        store.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    void addLessons(int count) {
        QDateTime day = firstLesson;
        // Steps past Saturday and Sunday (dayOfWeek 6 and 7), so every lesson falls on a weekday.
        for (int i = 0; i < count; ++i) {
            while (day.date().dayOfWeek() > 5) day = day.addDays(1);
            // 2700 s is 45 minutes, and 120 + i loud seconds makes each lesson differ, the oldest
            // showing 2:00.
            Lesson lesson{0, day, 2700, 120.0 + i, 1 + i % 3, 60, -9, -35, -28, DetectorMode::rms};
            const std::int64_t id = store->beginLesson(lesson).value();
            LessonBatch batch{lesson, {}, {{0, 600, 660}}, {{0, -28, DetectorMode::rms}}};
            // One entry every 30 s, 90 in all; the first minute of each ten-minute stretch is loud
            // at -12, the rest is at -45.
            for (int s = 0; s < 2700; s += 30) batch.seconds.push_back({s, s % 600 < 60 ? -12.0f : -45.0f, -48});
            store->write(id, batch);
            // The next lesson goes on the following day, then skips any weekend.
            day = day.addDays(1);
        }
    }

    HistoryView& makeView() {
        view = std::make_unique<HistoryView>(*store, *settings);
        // The view is given a fixed size and shown, because later tests show it updates its list
        // only while on screen.
        view->resize(1000, 700);
        view->show();
        return *view;
    }

    std::unique_ptr<Settings> settings;
    std::unique_ptr<LessonStore> store;
    std::unique_ptr<HistoryView> view;
};

TEST_F(HistoryViewTest, ListsEveryLessonNewestFirstAndChartsThePickedOne) {
    // Retention would remove lessons this old.
    store->setRetentionDays(std::nullopt);
    // 400 lessons give a long list.
    addLessons(400);
    HistoryView& history = makeView();

    const std::vector<Lesson> lessons = store->lessons();
    ASSERT_EQ(history.lessonList()->topLevelItemCount(), 400);
    // With no choice made, the first lesson in store->lessons(), the newest, is selected and
    // charted.
    EXPECT_EQ(history.selectedLessonId(), lessons.front().id);
    ASSERT_TRUE(history.chart()->detail());
    EXPECT_EQ(history.chart()->detail()->lesson.id, lessons.front().id);
    // 90 entries per lesson, as written by addLessons.
    EXPECT_EQ(history.chart()->detail()->seconds.size(), 90u);
    EXPECT_EQ(history.lessonList()->topLevelItem(0)->text(1), "45:00");
    EXPECT_EQ(history.lessonList()->topLevelItem(399)->text(2), "2:00");  // the oldest: 120 s loud

    // 400 weekdays are 80 weeks.
    EXPECT_EQ(history.weekList()->topLevelItemCount(), 80);

    // Selecting by id moves the chart, and with retention off the combo box reads forever.
    history.selectLesson(lessons[10].id);
    EXPECT_EQ(history.chart()->detail()->lesson.id, lessons[10].id);
    EXPECT_EQ(history.retention()->currentText(), "Keep lessons forever");
}

// A lesson's figures are in dB SPL only with the calibration it was recorded
// under: one recorded before calibrating stays in dBFS, one recorded under an
// earlier calibration keeps that one's offset.
TEST_F(HistoryViewTest, ShowsEachLessonWithTheCalibrationOfItsTime) {
    struct Case {
        const char* name;
        std::optional<double> recordedUnder;
        const char* figures;
    };
    const Case cases[] = {
        {"before calibrating", std::nullopt, "Loudest -9.0 dBFS, average -35.0 dBFS, threshold -28.0 dBFS (RMS)."},
        {"under another calibration", 100.0, "Loudest 91 dB SPL, average 65 dB SPL, threshold 72 dB SPL (RMS)."},
    };
    // Calibrated now, with another offset.
    settings->setSplOffsetDb(110);
    // Calibrated now at 110, yet each lesson must use the offset stored with it.
    settings->setIsCalibrated(true);
    store->setRetentionDays(std::nullopt);
    HistoryView& history = makeView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lesson lesson{0, firstLesson, 2700, 120, 1, 60, -9, -35, -28, DetectorMode::rms};
        // Recorded under 100: -9 + 100 = 91, -35 + 100 = 65 and -28 + 100 = 72 dB SPL; no offset
        // means the figures stay in dBFS.
        lesson.splOffsetDb = c.recordedUnder;
        const std::int64_t id = store->beginLesson(lesson).value();
        // Lessons added after the view exists are picked by id directly.
        history.selectLesson(id);
        EXPECT_TRUE(history.figuresText().contains(QString::fromUtf8(c.figures)))
            << history.figuresText().toStdString();
    }
}

// While listening the recorder writes the live lesson every few seconds; the
// teacher reading an old lesson keeps their place.
TEST_F(HistoryViewTest, KeepsItsPlaceWhileTheLiveLessonIsWritten) {
    store->setRetentionDays(std::nullopt);
    addLessons(60);
    // The live lesson starts a year after the others, so it sorts to the top row.
    Lesson live{0, firstLesson.addYears(1), 5, 0, 0, 0, -40, -45, -28, DetectorMode::rms};
    const std::int64_t liveId = store->beginLesson(live).value();
    HistoryView& history = makeView();
    QTreeWidget* list = history.lessonList();
    ASSERT_EQ(list->topLevelItemCount(), 61);

    // Picks an old lesson, focuses the list and scrolls row 30 to the top; all of this must
    // survive the writes.
    const std::int64_t picked = store->lessons()[40].id;
    history.selectLesson(picked);
    list->setFocus();
    list->scrollToItem(list->topLevelItem(30), QAbstractItemView::PositionAtTop);
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // Records the id on the topmost visible row, to show later that the rows did not shift.
    const qlonglong topId = list->itemAt(0, 0)->data(0, Qt::UserRole).toLongLong();

    for (int write = 1; write <= 3; ++write) {
        // Durations of 10, 15 and 20 s, with events processed after each write so the view can
        // react.
        live.durationSeconds = 5 + 5 * write;
        ASSERT_TRUE(store->write(liveId, LessonBatch{live, {{write, -30, -31}}, {}, {}}));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list->itemAt(0, 0)->data(0, Qt::UserRole).toLongLong(), topId);
    EXPECT_EQ(history.selectedLessonId(), picked);
    EXPECT_EQ(history.focusWidget(), list);
    EXPECT_EQ(history.chart()->detail()->lesson.id, picked);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "0:20") << "the live lesson's row follows";

    // A new lesson above does not move the rows in view either.
    store->beginLesson(Lesson{0, firstLesson.addYears(2), 1, 0, 0, 0, -40, -45, -28, DetectorMode::rms});
    // The list grows by one row above the others, yet the topmost visible row is still the same
    // lesson.
    EXPECT_EQ(list->topLevelItemCount(), 62);
    EXPECT_EQ(list->itemAt(0, 0)->data(0, Qt::UserRole).toLongLong(), topId);
    EXPECT_EQ(history.selectedLessonId(), picked);
}

TEST_F(HistoryViewTest, ChartsTheLiveLessonOnlyWhileOnScreen) {
    addLessons(2);
    // Dated now, so it is the newest lesson and is selected when the view opens.
    Lesson live{0, QDateTime::currentDateTimeUtc(), 5, 0, 0, 0, -40, -45, -28, DetectorMode::rms};
    const std::int64_t liveId = store->beginLesson(live).value();
    HistoryView& history = makeView();
    ASSERT_EQ(history.selectedLessonId(), liveId);
    const auto write = [&](double seconds) {
        live.durationSeconds = seconds;
        ASSERT_TRUE(store->write(liveId, LessonBatch{live, {{static_cast<int>(seconds), -30, -31}}, {}, {}}));
        QCoreApplication::processEvents();
    };

    write(10);
    EXPECT_EQ(history.chart()->detail()->lesson.durationSeconds, 10);
    EXPECT_EQ(history.chart()->detail()->seconds.size(), 1u);

    // The minimise is processed before the write, so the view already counts as hidden.
    history.showMinimized();
    QCoreApplication::processEvents();
    write(15);
    EXPECT_EQ(history.chart()->detail()->lesson.durationSeconds, 10) << "a minimised window is left alone";
    history.showNormal();
    QCoreApplication::processEvents();
    // Restoring brings the chart and the list row up to the 15 s write.
    EXPECT_EQ(history.chart()->detail()->lesson.durationSeconds, 15);
    EXPECT_EQ(history.chart()->detail()->seconds.size(), 2u);
    EXPECT_EQ(history.lessonList()->topLevelItem(0)->text(1), "0:15");
}

TEST_F(HistoryViewTest, DeletesOnlyAfterTheUserAgrees) {
    addLessons(3);
    HistoryView& history = makeView();
    bool agree = false;
    QStringList asked;
    // The injected confirm records each title and answers with agree.
    history.setConfirm([&](const QString& title, const QString&) {
        asked << title;
        return agree;
    });
    const std::int64_t newest = history.selectedLessonId().value();

    // Declined, so nothing is deleted.
    history.deleteSelected();
    EXPECT_EQ(store->lessons().size(), 3u);
    agree = true;
    history.deleteSelected();
    EXPECT_EQ(store->lessons().size(), 2u);
    // The newest lesson's detail is gone from the store as well.
    EXPECT_FALSE(store->detail(newest));
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 2);

    agree = false;
    history.deleteAll();
    EXPECT_EQ(store->lessons().size(), 2u);
    agree = true;
    history.deleteAll();
    EXPECT_TRUE(store->lessons().empty());
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 0);
    EXPECT_FALSE(history.chart()->detail());
    // The question is asked on every call, whether agreed or not, so twice per action.
    EXPECT_EQ(asked, (QStringList{"Delete this lesson?", "Delete this lesson?", "Delete all lessons?",
                                  "Delete all lessons?"}));
}

TEST_F(HistoryViewTest, ExportsWhatTheCsvHoldsAndNothingWhenCancelled) {
    addLessons(2);
    HistoryView& history = makeView();
    QString answer;
    // The file chooser returns whatever answer holds at the time.
    history.setChooseFile([&](const QString&) { return answer; });

    // With no path given yet, the export returns false.
    EXPECT_FALSE(history.exportList());
    answer = filePath("lessons.csv");
    ASSERT_TRUE(history.exportList());
    // The file holds exactly what LessonCsv produces for the list; the selected lesson's export
    // holds its seconds.
    EXPECT_EQ(readFile(answer), LessonCsv::lessonList(store->lessons()));
    answer = filePath("lesson.csv");
    ASSERT_TRUE(history.exportSelected());
    EXPECT_EQ(readFile(answer), LessonCsv::lessonSeconds(*store->detail(*history.selectedLessonId())));
}

TEST_F(HistoryViewTest, ABareNameIsSavedAsCsvAndAFailedExportIsReported) {
    addLessons(1);
    HistoryView& history = makeView();
    QString answer = filePath("lessons");
    QStringList reported;
    history.setChooseFile([&](const QString&) { return answer; });
    history.setReport([&](const QString& title, const QString&) { reported << title; });

    // A path without an extension is written with .csv added.
    ASSERT_TRUE(history.exportList());
    EXPECT_EQ(readFile(filePath("lessons.csv")), LessonCsv::lessonList(store->lessons()));
    answer = filePath("lessons.txt");  // a name with its own extension keeps it
    ASSERT_TRUE(history.exportList());
    EXPECT_FALSE(readFile(answer).isEmpty());
    EXPECT_TRUE(reported.isEmpty());

    // The folder does not exist, so the export fails and one report with that title is made.
    answer = filePath("no/such/folder/lesson.csv");
    EXPECT_FALSE(history.exportSelected());
    EXPECT_EQ(reported, QStringList{"Export failed"});
}

// Another program holding the file's write lock makes a delete fail (after
// SQLite's busy wait): the user is told, and the lesson is still listed.
TEST_F(HistoryViewTest, AFailedDeleteIsReported) {
    addLessons(2);
    HistoryView& history = makeView();
    history.setConfirm([](const QString&, const QString&) { return true; });
    QStringList reported;
    history.setReport([&](const QString& title, const QString&) { reported << title; });
    {
        // A second connection to the same file, under its own connection name.
        QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blocker"));
        blocker.setDatabaseName(store->path());
        ASSERT_TRUE(blocker.open());
        QSqlQuery lock(blocker);
        // BEGIN IMMEDIATE takes the write lock and holds it while deleteSelected runs.
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        history.deleteSelected();
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        // The query is finished and the handle closed inside the block, because Qt's
        // removeDatabase expects no copy of the connection to be in use.
        lock.finish();
        blocker.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("blocker"));
    EXPECT_EQ(reported, QStringList{"Delete failed"});
    // Both lessons are still listed.
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 2);
}

// The tab says when lessons are not, or were not all, kept, and where the
// file in question is.
struct Notice {
    const char* name;
    // Spoils or blocks the store's file at the given path before the store opens it.
    std::function<void(const QString& path)> prepare;
    const char* says;
    const char* file;  // the file named, after the history's own path
};

class HistoryViewNoticeTest : public HistoryViewTest, public ::testing::WithParamInterface<Notice> {
protected:
    void SetUp() override {
        // Skips HistoryViewTest::SetUp so that prepare runs before the store opens its file.
        TemporaryXdgHome::SetUp();
        settings = std::make_unique<Settings>(filePath("settings.json"));
        GetParam().prepare(LessonStore::defaultPath());
        store = std::make_unique<LessonStore>();
    }
};

TEST_P(HistoryViewNoticeTest, SaysWhatHappenedAndWhere) {
    HistoryView& history = makeView();
    const QString text = history.notice()->text();
    // The notice must state the outcome and name the file, which is the store's path plus any
    // suffix.
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().says))) << text.toStdString();
    EXPECT_TRUE(text.contains(LessonStore::defaultPath() + QString::fromUtf8(GetParam().file))) << text.toStdString();
}

// Three broken-file cases, each parameter's name becoming the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Files, HistoryViewNoticeTest,
                         ::testing::Values(Notice{"Newer",
                                                  [](const QString& path) {
                                                      { LessonStore made(path); }
                                                      // A store is made and closed, then its schema
                                                      // version is raised to 99 through a separate
                                                      // connection.
                                                      QSqlDatabase db =
                                                          QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
                                                      db.setDatabaseName(path);
                                                      ASSERT_TRUE(db.open());
                                                      ASSERT_TRUE(QSqlQuery(db).exec("PRAGMA user_version = 99"));
                                                      db.close();
                                                      // The handle is reset before removeDatabase so no
                                                      // copy of the connection remains.
                                                      db = QSqlDatabase();
                                                      QSqlDatabase::removeDatabase("newer");
                                                  },
                                                  "Lessons are not being kept", ""},
                                           Notice{"Damaged",
                                                  [](const QString& path) {
                                                      // 4800 bytes of text stand where the database should
                                                      // be, and the store sets them aside as path +
                                                      // .unreadable.
                                                      TemporaryXdgHome::writeFile(
                                                          path, QByteArray("not lessons\n").repeated(400));
                                                  },
                                                  "has been set aside", ".unreadable"},
                                           Notice{"NoFolder",
                                                  [](const QString& path) {
                                                      // The folder is replaced by a plain file of the same
                                                      // name, so the store cannot create its file there.
                                                      const QString folder = QFileInfo(path).absolutePath();
                                                      QDir(folder).removeRecursively();
                                                      TemporaryXdgHome::writeFile(folder, "not a folder");
                                                  },
                                                  "Lessons are not being kept", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryViewTest, FollowsTheStoreAndSetsItsRetention) {
    HistoryView& history = makeView();
    history.setConfirm([](const QString&, const QString&) { return true; });
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 0);
    // A new store keeps lessons for 90 days unless told otherwise.
    EXPECT_EQ(history.retention()->currentText(), "Keep lessons for 90 days");

    store->setRetentionDays(std::nullopt);
    addLessons(1);  // as the recorder would, while the tab is shown
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 1);

    const int thirty = history.retention()->findText("Keep lessons for 30 days");
    ASSERT_GE(thirty, 0);
    // setCurrentIndex does not emit activated, which fires only on user choice, so the signal is
    // emitted by hand.
    history.retention()->setCurrentIndex(thirty);
    emit history.retention()->activated(thirty);
    EXPECT_EQ(store->retentionDays(), 30);
}

// Shortening how long lessons are kept deletes the older ones at once: the
// tab asks first, saying how many go; declined, nothing changes.
TEST_F(HistoryViewTest, AShorterRetentionAsksFirstSayingHowManyLessonsGo) {
    store->setRetentionDays(std::nullopt);
    addLessons(3);  // January 2026, long before now
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Together with the three old lessons, one 40 days old and one a day old make five in all.
    store->beginLesson(Lesson{0, now.addDays(-40), 60, 0, 0, 0, -40, -45, -28, DetectorMode::rms});
    store->beginLesson(Lesson{0, now.addDays(-1), 60, 0, 0, 0, -40, -45, -28, DetectorMode::rms});
    HistoryView& history = makeView();
    bool agree = false;
    QStringList asked;
    history.setConfirm([&](const QString&, const QString& text) {
        asked << text;
        return agree;
    });
    const auto choose = [&](const QString& title) {
        const int index = history.retention()->findText(title);
        ASSERT_GE(index, 0);
        history.retention()->setCurrentIndex(index);
        emit history.retention()->activated(index);
    };

    // Thirty days would remove the three old lessons and the 40-day one, four in all; declined,
    // the store keeps all five and the forever setting, and the combo box goes back to it.
    choose("Keep lessons for 30 days");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.back().contains("4 lessons")) << asked.back().toStdString();
    EXPECT_EQ(store->lessons().size(), 5u);
    EXPECT_EQ(store->retentionDays(), std::nullopt);
    EXPECT_EQ(history.retention()->currentText(), "Keep lessons forever");

    choose("Keep lessons for a year");  // none as old: nothing to ask
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(store->retentionDays(), 365);

    agree = true;
    choose("Keep lessons for 90 days");
    ASSERT_EQ(asked.size(), 2);
    // Ninety days removes only the three old lessons.
    EXPECT_TRUE(asked.back().contains("3 lessons")) << asked.back().toStdString();
    EXPECT_EQ(store->retentionDays(), 90);
    store->applyRetention(now);  // as the recorder does when the retention changes
    // Only the 40-day and 1-day lessons remain.
    EXPECT_EQ(store->lessons().size(), 2u);
}

// A minimised window is not looked at: the list waits, and catches up when
// the window is restored.
TEST_F(HistoryViewTest, AMinimisedWindowCatchesUpWhenRestored) {
    HistoryView& history = makeView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&history));
    store->setRetentionDays(std::nullopt);
    // Minimised before the lessons are added, so the list must not take them in yet.
    history.setWindowState(Qt::WindowMinimized);
    addLessons(2);
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 0);
    history.setWindowState(Qt::WindowNoState);
    // Restoring the window brings both lessons in.
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 2);
}

}  // namespace
}  // namespace hushnow
