#include "app/history/LessonCsv.h"
#include "app/history/LessonStore.h"
#include "app/settings/Settings.h"
#include "app/ui/history/HistoryView.h"
#include "app/ui/history/LessonChart.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/ui/QtTestApplication.h"

#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace hushnow {
namespace {

const QDateTime firstLesson = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);

// A history of `count` lessons, one a weekday at 8:00, each 45 minutes
// with a loud stretch and a sign.
class HistoryViewTest : public TemporaryXdgHome {
protected:
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        settings = std::make_unique<Settings>(filePath("settings.json"));
        store = std::make_unique<LessonStore>();
    }
    void TearDown() override {
        view.reset();
        store.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    void addLessons(int count) {
        QDateTime day = firstLesson;
        for (int i = 0; i < count; ++i) {
            while (day.date().dayOfWeek() > 5) day = day.addDays(1);
            Lesson lesson{0, day, 2700, 120.0 + i, 1 + i % 3, 60, -9, -35, -28, DetectorMode::rms};
            const std::int64_t id = store->beginLesson(lesson).value();
            LessonBatch batch{lesson, {}, {{0, 600, 660}}, {{0, -28, DetectorMode::rms}}};
            for (int s = 0; s < 2700; s += 30) batch.seconds.push_back({s, s % 600 < 60 ? -12.0f : -45.0f, -48});
            store->write(id, batch);
            day = day.addDays(1);
        }
    }

    HistoryView& makeView() {
        view = std::make_unique<HistoryView>(*store, *settings);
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
    addLessons(400);
    HistoryView& history = makeView();

    const std::vector<Lesson> lessons = store->lessons();
    ASSERT_EQ(history.lessonList()->topLevelItemCount(), 400);
    EXPECT_EQ(history.selectedLessonId(), lessons.front().id);
    ASSERT_TRUE(history.chart()->detail());
    EXPECT_EQ(history.chart()->detail()->lesson.id, lessons.front().id);
    EXPECT_EQ(history.chart()->detail()->seconds.size(), 90u);
    EXPECT_EQ(history.lessonList()->topLevelItem(0)->text(1), "45:00");
    EXPECT_EQ(history.lessonList()->topLevelItem(399)->text(2), "2:00");  // the oldest: 120 s loud

    // 400 weekdays are 80 weeks.
    EXPECT_EQ(history.weekList()->topLevelItemCount(), 80);

    history.selectLesson(lessons[10].id);
    EXPECT_EQ(history.chart()->detail()->lesson.id, lessons[10].id);
    EXPECT_EQ(history.retention()->currentText(), "Keep lessons forever");
}

TEST_F(HistoryViewTest, DeletesOnlyAfterTheUserAgrees) {
    addLessons(3);
    HistoryView& history = makeView();
    bool agree = false;
    QStringList asked;
    history.setConfirm([&](const QString& title, const QString&) {
        asked << title;
        return agree;
    });
    const std::int64_t newest = history.selectedLessonId().value();

    history.deleteSelected();
    EXPECT_EQ(store->lessons().size(), 3u);
    agree = true;
    history.deleteSelected();
    EXPECT_EQ(store->lessons().size(), 2u);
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
    EXPECT_EQ(asked, (QStringList{"Delete this lesson?", "Delete this lesson?", "Delete all lessons?",
                                  "Delete all lessons?"}));
}

TEST_F(HistoryViewTest, ExportsWhatTheCsvHoldsAndNothingWhenCancelled) {
    addLessons(2);
    HistoryView& history = makeView();
    QString answer;
    history.setChooseFile([&](const QString&) { return answer; });

    EXPECT_FALSE(history.exportList());
    answer = filePath("lessons.csv");
    ASSERT_TRUE(history.exportList());
    EXPECT_EQ(readFile(answer), LessonCsv::lessonList(store->lessons()));
    answer = filePath("lesson.csv");
    ASSERT_TRUE(history.exportSelected());
    EXPECT_EQ(readFile(answer), LessonCsv::lessonSeconds(*store->detail(*history.selectedLessonId())));
}

TEST_F(HistoryViewTest, FollowsTheStoreAndSetsItsRetention) {
    HistoryView& history = makeView();
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 0);
    EXPECT_EQ(history.retention()->currentText(), "Keep lessons for 90 days");

    store->setRetentionDays(std::nullopt);
    addLessons(1);  // as the recorder would, while the tab is shown
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 1);

    const int thirty = history.retention()->findText("Keep lessons for 30 days");
    ASSERT_GE(thirty, 0);
    history.retention()->setCurrentIndex(thirty);
    emit history.retention()->activated(thirty);
    EXPECT_EQ(store->retentionDays(), 30);
}

// A minimised window is not looked at: the list waits, and catches up when
// the window is restored.
TEST_F(HistoryViewTest, AMinimisedWindowCatchesUpWhenRestored) {
    HistoryView& history = makeView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&history));
    store->setRetentionDays(std::nullopt);
    history.setWindowState(Qt::WindowMinimized);
    addLessons(2);
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 0);
    history.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(history.lessonList()->topLevelItemCount(), 2);
}

}  // namespace
}  // namespace hushnow
