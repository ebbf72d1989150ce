/*
 * Renders the History view against a series of throwaway lesson databases and saves each as a
 * named snapshot: an empty history, a single lesson, a lesson with a four-minute pause stored over
 * a file of junk, and a thousand lessons. Lessons are made by feeding a random level walk through
 * LessonTally, so the stored rows come from the same tally the program uses. One seeded generator
 * is shared across scenes, so each scene's data depends on the scenes before it, and every run is
 * repeatable. All databases and settings live in one temporary folder that is removed at the end.
 */
#include "tools/hushnow-snapshots/HistoryScenes.h"

#include "app/history/LessonStore.h"
#include "app/history/LessonTally.h"
#include "app/settings/Settings.h"
#include "app/ui/history/HistoryView.h"
#include "tools/hushnow-snapshots/Shots.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <random>

namespace hushnow::snapshots {
namespace {

// A lesson of a class that talks, settles, gets loud now and then; two ticks
// a second through the same tally the program uses, with the sign's holds.
LessonTally simulatedLesson(const QDateTime& start, double minutes, double restlessness, std::mt19937& random) {
    LessonTally tally(start, 0, -28, DetectorMode::rms);
    std::normal_distribution<double> jitter(0, 3);
    std::uniform_real_distribution<double> chance(0, 1);
    double level = -45, burstLeft = 0, overFor = 0, underFor = 0;
    bool triggered = false;
    for (double t = 0.5; t <= minutes * 60; t += 0.5) {
        // A burst starts with probability restlessness/120 per half-second tick. At 1.5 that is
        // 1.25%, about one burst every 40 s, and each burst lasts 5 to 45 s.
        if (burstLeft <= 0 && chance(random) < restlessness / 120) burstLeft = 5 + chance(random) * 40;
        // Outside bursts the target drifts slowly around -46 dB, by up to 6 dB either way.
        const double target = burstLeft > 0 ? -20 : -46 + 6 * std::sin(t / 300);
        burstLeft -= 0.5;
        // Each tick the level moves 30% of the way to the target, plus noise with a 1.5 dB spread.
        level += (target - level) * 0.3 + jitter(random) * 0.5;
        const bool over = level >= -28;
        overFor = over ? overFor + 0.5 : 0;
        underFor = over ? 0 : underFor + 0.5;
        // The sign turns on after 1 s over the threshold (two ticks) and off after 2.5 s under it
        // (five ticks).
        if (!triggered && overFor >= 1) triggered = true;
        if (triggered && underFor >= 2.5) triggered = false;
        // The room a little over what the voice band lets the detector hear; calibrated.
        tally.tick({t, level, level + 2, over, triggered, -28, DetectorMode::rms, 100.0});
    }
    tally.finish(minutes * 60);
    return tally;
}

// When withSeconds is false the per-second rows are dropped but the lesson itself is still stored.
// If beginLesson yields no id, nothing is written.
void record(LessonStore& store, LessonTally& tally, bool withSeconds) {
    LessonBatch batch = tally.takeBatch();
    if (!withSeconds) batch.seconds.clear();
    if (const auto id = store.beginLesson(batch.lesson)) store.write(*id, batch);
}

// A fixed size and a settle before saving keep the snapshots the same from run to run.
void shootHistory(const QString& name, LessonStore& store, Settings& settings) {
    HistoryView view(store, settings);
    view.resize(980, 700);
    view.show();
    settle();
    save(name, &view);
}

}  // namespace

void historyScenes() {
    QTemporaryDir folder;
    Settings settings(folder.filePath("settings.json"));
    // The fixed seed makes every scene's random data repeatable.
    std::mt19937 random(16);
    {
        LessonStore store(folder.filePath("empty.sqlite"));
        shootHistory("history-empty", store, settings);
    }
    {
        LessonStore store(folder.filePath("one.sqlite"));
        LessonTally lesson = simulatedLesson(QDateTime(QDate(2026, 12, 14), QTime(9, 40)), 50, 1.5, random);
        record(store, lesson, true);
        shootHistory("history-one-lesson", store, settings);
    }
    {
        // A lesson that stopped listening for four minutes, in a history
        // begun afresh after a damaged file was set aside.
        const QString path = folder.filePath("aside.sqlite");
        QFile damaged(path);
        // Three hundred copies of a text line give the store a file that is not a lesson history
        // to open.
        if (damaged.open(QIODevice::WriteOnly)) damaged.write(QByteArray("not a lesson history\n").repeated(300));
        damaged.close();
        LessonStore store(path);
        LessonTally first = simulatedLesson(QDateTime(QDate(2026, 12, 14), QTime(10, 40)), 20, 1.5, random);
        // The second start equals the first start plus 20 minutes plus the 4-minute gap, matching
        // gapEnd.
        LessonTally second = simulatedLesson(QDateTime(QDate(2026, 12, 14), QTime(11, 4)), 21, 1.0, random);
        LessonBatch batch = first.takeBatch();
        LessonBatch after = second.takeBatch();
        // For the 20-minute first lesson, gapStart is 1200 s and gapEnd is 1440 s.
        const double gapStart = batch.lesson.durationSeconds, gapEnd = gapStart + 240;
        // The second lesson's seconds and signs are shifted past the gap, and its sign numbers
        // continue after the first lesson's.
        for (LessonSecond& row : after.seconds) row.second += static_cast<int>(gapEnd);
        for (SignInterval& sign : after.signs) {
            sign.index += batch.lesson.signCount;
            sign.startSeconds += gapEnd;
            sign.endSeconds += gapEnd;
        }
        batch.seconds.insert(batch.seconds.end(), after.seconds.begin(), after.seconds.end());
        batch.signs.insert(batch.signs.end(), after.signs.begin(), after.signs.end());
        batch.gaps.push_back({gapStart, gapEnd});
        // The duration includes the paused 240 s; the stored start remains the first lesson's.
        batch.lesson.durationSeconds = gapEnd + after.lesson.durationSeconds;
        batch.lesson.pausedSeconds = 240;
        batch.lesson.loudSeconds += after.lesson.loudSeconds;
        batch.lesson.signCount += after.lesson.signCount;
        batch.lesson.signSeconds += after.lesson.signSeconds;
        if (const auto id = store.beginLesson(batch.lesson)) store.write(*id, batch);
        shootHistory("history-gap-set-aside", store, settings);
    }
    {
        // A school year: five lessons a weekday, the last thirty with their seconds.
        LessonStore store(folder.filePath("year.sqlite"));
        store.setRetentionDays(std::nullopt);
        QDate day(2026, 1, 5);
        int lessons = 0;
        std::vector<QDateTime> starts;
        // Adds five starts per weekday. Because 1000 is a multiple of five, it stops at exactly
        // 1000 starts after 200 weekdays.
        while (starts.size() < 1000) {
            if (day.dayOfWeek() <= 5)
                for (int hour : {8, 9, 10, 13, 14}) starts.push_back(QDateTime(day, QTime(hour, 5)));
            day = day.addDays(1);
        }
        for (const QDateTime& start : starts) {
            // Calmer as the year goes on, restless on Fridays.
            const double restlessness = 2.5 - 1.5 * lessons / 1000.0 + (start.date().dayOfWeek() == 5 ? 1 : 0);
            LessonTally lesson = simulatedLesson(start, 45, restlessness, random);
            // Only lessons 971 to 1000, the last thirty, keep their per-second rows.
            record(store, lesson, ++lessons > 970);
        }
        shootHistory("history-year", store, settings);
    }
}

}  // namespace hushnow::snapshots
