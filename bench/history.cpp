// The lesson history's costs: writing an eight-hour day of seconds in the
// batches the recorder writes, the History tab following a live lesson through
// such a day, the tab's first paint over a school year of lessons, and the
// file's size per lesson hour.
#include "app/history/LessonRecorder.h"
#include "app/history/LessonStore.h"
#include "app/history/LessonTally.h"
#include "app/settings/Settings.h"
#include "app/ui/history/HistoryView.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <memory>

using namespace hushnow;

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The calling thread's own processor time: on a shared machine the wall
// clock also counts other processes' turns.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A restless room, tick by tick at the publishing rate.
LessonTally::Tick tickAt(int k) {
    const double t = k / 30.0;
    const double db = -45 + 8 * std::sin(t / 7) + 6 * std::sin(t / 1.3) + (std::fmod(t, 300) < 40 ? 22 : 0);
    const bool over = db >= -28;
    return {t, db, db + 2, over, std::fmod(t, 300) > 1 && std::fmod(t, 300) < 43, -28, DetectorMode::rms};
}

qint64 folderBytes(const QString& folder) {
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) bytes += QFileInfo(it.next()).size();
    return bytes;
}

// 28,800 seconds, written every LessonRecorder::writeIntervalMs of lesson as
// the recorder does; the timing is of the writes alone.
void BM_WriteEightHourDay(benchmark::State& state) {
    constexpr int seconds = 8 * 3600;
    constexpr int ticksPerWrite = LessonRecorder::writeIntervalMs * 30 / 1000;
    double totalMs = 0, longestMs = 0, bytesPerHour = 0;
    int writes = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        {
            LessonStore store(folder.filePath("history.sqlite"));
            LessonTally tally(QDateTime::currentDateTimeUtc(), 0, -28, DetectorMode::rms);
            const std::int64_t id = store.beginLesson(tally.lesson()).value();
            totalMs = longestMs = 0;
            writes = 0;
            for (int k = 1; k <= seconds * 30; ++k) {
                tally.tick(tickAt(k));
                if (k % ticksPerWrite != 0) continue;
                const LessonBatch batch = tally.takeBatch();
                const auto start = Clock::now();
                store.write(id, batch);
                const double ms = milliseconds(Clock::now() - start);
                totalMs += ms;
                longestMs = std::max(longestMs, ms);
                ++writes;
            }
            tally.finish(seconds);
            store.write(id, tally.takeBatch());
        }
        bytesPerHour = static_cast<double>(folderBytes(folder.path())) / 8;
    }
    state.counters["total_write_ms"] = totalMs;
    state.counters["longest_write_ms"] = longestMs;
    state.counters["writes"] = writes;
    state.counters["MiB_per_10_lesson_hours"] = bytesPerHour * 10 / (1024 * 1024);
}
BENCHMARK(BM_WriteEightHourDay)->Unit(benchmark::kMillisecond)->Iterations(3);

// An eight-hour day with the History tab open and the live lesson shown: the
// main thread's time for each 5 s update (the write and everything the tab
// does about it, its repaint included), and the longest of the writes alone.
void BM_LiveTabThroughAnEightHourDay(benchmark::State& state) {
    constexpr int seconds = 8 * 3600;
    constexpr int ticksPerWrite = LessonRecorder::writeIntervalMs * 30 / 1000;
    double totalMs = 0, handlingMs = 0, longestUpdateMs = 0, longestWriteMs = 0, cpuMs = 0;
    int updates = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        Settings settings(folder.filePath("settings.json"));
        LessonStore store(folder.filePath("history.sqlite"));
        LessonStore writer(folder.filePath("history.sqlite"));  // the writes alone, on a second connection
        LessonTally tally(QDateTime::currentDateTimeUtc(), 0, -28, DetectorMode::rms);
        const std::int64_t id = store.beginLesson(tally.lesson()).value();
        LessonTally shadow(QDateTime::currentDateTimeUtc(), 0, -28, DetectorMode::rms);
        const std::int64_t shadowId = writer.beginLesson(shadow.lesson()).value();
        HistoryView view(store, settings);
        view.resize(1000, 700);
        view.show();
        view.selectLesson(id);
        QCoreApplication::processEvents();
        totalMs = handlingMs = longestUpdateMs = longestWriteMs = cpuMs = 0;
        updates = 0;
        for (int k = 1; k <= seconds * 30; ++k) {
            tally.tick(tickAt(k));
            shadow.tick(tickAt(k));
            if (k % ticksPerWrite != 0) continue;
            const LessonBatch batch = tally.takeBatch();
            const auto start = Clock::now();
            const double cpuStart = threadCpuMs();
            store.write(id, batch);  // the tab's handling runs within it
            const auto written = Clock::now();
            QCoreApplication::processEvents();  // its repaint
            cpuMs += threadCpuMs() - cpuStart;
            const double ms = milliseconds(Clock::now() - start);
            handlingMs += milliseconds(written - start);
            totalMs += ms;
            longestUpdateMs = std::max(longestUpdateMs, ms);
            ++updates;
            const LessonBatch alone = shadow.takeBatch();
            const auto writeStart = Clock::now();
            writer.write(shadowId, alone);
            longestWriteMs = std::max(longestWriteMs, milliseconds(Clock::now() - writeStart));
        }
    }
    state.counters["updates"] = updates;
    state.counters["mean_update_ms"] = updates ? totalMs / updates : 0;
    state.counters["mean_update_cpu_ms"] = updates ? cpuMs / updates : 0;
    state.counters["mean_write_and_handling_ms"] = updates ? handlingMs / updates : 0;
    state.counters["longest_update_ms"] = longestUpdateMs;
    state.counters["longest_write_ms"] = longestWriteMs;
}
BENCHMARK(BM_LiveTabThroughAnEightHourDay)->Unit(benchmark::kMillisecond)->Iterations(1);

// A school year: 1,000 lessons of 45 minutes, every second of each kept.
struct SchoolYear {
    QTemporaryDir folder;
    std::unique_ptr<LessonStore> store;
    SchoolYear() : store(std::make_unique<LessonStore>(folder.filePath("history.sqlite"))) {
        store->setRetentionDays(std::nullopt);
        QDateTime start(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
        for (int lesson = 0; lesson < 1000; ++lesson) {
            LessonTally tally(start.addSecs(3600LL * (lesson % 5) + 86400LL * (lesson / 5)), 0, -28, DetectorMode::rms);
            for (int k = 1; k <= 45 * 60 * 2; ++k) {
                LessonTally::Tick tick = tickAt(k * 15 + lesson);
                tick.time = k / 2.0;
                tally.tick(tick);
            }
            tally.finish(45 * 60);
            const LessonBatch batch = tally.takeBatch();
            store->write(store->beginLesson(batch.lesson).value(), batch);
        }
    }
};

void BM_HistoryTabFirstPaintOnAYear(benchmark::State& state) {
    static SchoolYear year;
    QTemporaryDir scratch;
    Settings settings(scratch.filePath("settings.json"));
    QImage image(980, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        HistoryView view(*year.store, settings);
        view.resize(980, 700);
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["lessons"] = static_cast<double>(year.store->lessons().size());
    state.counters["file_MiB"] = static_cast<double>(folderBytes(year.folder.path())) / (1024 * 1024);
}
BENCHMARK(BM_HistoryTabFirstPaintOnAYear)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
