/*
 * Keeps the lesson history in an SQLite file through Qt's SQL module, each store on a connection
 * name of its own. Opening picks the journal, checks the schema version and runs the missing
 * schema steps; a file that cannot be opened, or that proves damaged while in use, is renamed
 * aside with its journals so that a new history begins in its place, and generation counts those
 * restarts. Every statement goes through prepare and run, which mark damage and log only the first
 * failure until an open succeeds. Each public method calls recoverIfDamaged once its queries have
 * gone out of scope. A write puts a lesson's figures and rows into one transaction, and retention
 * deletes lessons by their start time.
 */
#include "app/history/LessonStore.h"

#include "app/history/HistorySchema.h"
#include "app/history/NetworkFilesystem.h"
#include "app/platform/AppPaths.h"
#include "app/platform/Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace hushnow {
namespace {

// The preferences row that holds the retention choice: either a positive count of days or
// foreverText.
constexpr const char* retentionKey = "retention_days";
constexpr const char* foreverText = "forever";

// SQLite's result codes for a damaged file and for a file that is not a database.
bool isDamage(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("11") || code == QLatin1String("26");
}

// The detector columns keep rawValue's text, and detectorFrom reads it back.
QString detectorText(DetectorMode mode) {
    const std::string_view raw = rawValue(mode);
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

// An empty or unknown detector text reads as rms, so a row with a value this code does not know
// still loads.
DetectorMode detectorFrom(const QVariant& value) {
    return fromRaw<DetectorMode>(value.toString().toStdString()).value_or(DetectorMode::rms);
}

// A calibration as the lessons table keeps it: NULL when there was none.
QVariant offsetValue(const std::optional<double>& splOffsetDb) {
    // A double-typed QVariant with no value binds as NULL. Binding 0.0 instead would read back as
    // a calibration of zero.
    return splOffsetDb ? QVariant(*splOffsetDb) : QVariant(QMetaType::fromType<double>());
}

// A row of the lessons table, its columns in the order the SELECTs below name them.
Lesson lessonFrom(const QSqlQuery& query) {
    // started_at is read as milliseconds since the epoch in UTC, as beginLesson binds it. A NULL
    // in column 11 leaves splOffsetDb empty, which means not calibrated.
    Lesson lesson;
    lesson.id = query.value(0).toLongLong();
    lesson.startedAt = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC);
    lesson.durationSeconds = query.value(2).toDouble();
    lesson.loudSeconds = query.value(3).toDouble();
    lesson.signCount = query.value(4).toInt();
    lesson.signSeconds = query.value(5).toDouble();
    lesson.loudestDb = query.value(6).toDouble();
    lesson.averageDb = query.value(7).toDouble();
    lesson.thresholdDb = query.value(8).toDouble();
    lesson.detector = detectorFrom(query.value(9));
    lesson.pausedSeconds = query.value(10).toDouble();
    if (!query.value(11).isNull()) lesson.splOffsetDb = query.value(11).toDouble();
    lesson.name = query.value(12).toString();
    return lesson;
}

// QSqlDatabase keys connections by name, so each store, including one reopened after keepAside,
// gets a name that no other store uses. The atomic counter keeps the names distinct across
// threads.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("hushnow-history-%1").arg(counter.fetch_add(1));
}

}  // namespace

QString LessonStore::defaultPath() { return AppPaths::applicationSupport() + QStringLiteral("/history.sqlite"); }

LessonStore::LessonStore(const QString& path, Journal journal, QObject* parent)
    : QObject(parent), path_(path), journal_(journal), connection_(nextConnectionName()) {
    // Automatic is resolved once, here, so from now on journal_ is only rollback or writeAheadLog.
    if (journal_ == Journal::automatic) {
        const bool network = NetworkFilesystem::holds(path_);
        journal_ = network ? Journal::rollback : Journal::writeAheadLog;
        if (network)
            Diagnostics::log(
                QStringLiteral("%1 is on a network filesystem: the lesson history uses a rollback journal").arg(path_));
    }
    // The constructor reports no failure of its own: callers see it through isOpen and the
    // problem.
    open();
}

LessonStore::~LessonStore() { close(); }

// --- Opening ---

bool LessonStore::open() {
    // The first try failing on a damaged file leads to one more try, on a fresh file, after the
    // old one has been moved aside.
    if (openFile()) return true;
    if (damaged_) {
        // Whatever is there cannot be used: keep it aside and begin again.
        keepAside(QStringLiteral("it could not be opened as a lesson history"));
        damaged_ = false;
        if (openFile()) return true;
    }
    // A file from a newer schema keeps its own problem. It is neither moved aside nor marked
    // damaged, so it stays untouched.
    if (problem_.kind != Problem::newerFile) setProblem({Problem::cannotOpen, path_});
    noteFailure(QStringLiteral("open"), QStringLiteral("no usable database"));
    return false;
}

// problemChanged fires only when the problem differs, so the same failure repeated does not signal
// again.
void LessonStore::setProblem(const Problem& problem) {
    if (problem_ == problem) return;
    problem_ = problem;
    emit problemChanged();
}

bool LessonStore::openFile() {
    // Closing first lets openFile run on a store that is already open. The folder is created
    // because SQLite makes the file but not missing directories.
    close();
    QDir().mkpath(QFileInfo(path_).absolutePath());
    {
        // The handle lives in this block so that it is released before close() removes the
        // connection, which Qt warns against while a handle is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path_);
        if (!db.open()) {
            // A failed open counts as damage only when a file is there. A file that is missing and
            // cannot be made ends as cannotOpen, with nothing moved.
            damaged_ = QFileInfo::exists(path_);
            return false;
        }
    }
    // open_ is set first because schemaVersion refuses to run while it is false.
    open_ = true;
    // A file that is not a database fails here already.
    const int version = schemaVersion();
    if (version < 0) {
        damaged_ = damaged_ || QFileInfo::exists(path_);
        close();
        return false;
    }
    // A newer version closes without setting damaged_, so open leaves the file where it is.
    if (version > HistorySchema::currentVersion) {
        Diagnostics::log(
            QStringLiteral("%1 is from a newer HushNow (schema %2); lessons are not recorded").arg(path_).arg(version));
        setProblem({Problem::newerFile, path_});
        close();
        return false;
    }
    // WAL: a reader never waits for the writer and a killed writer loses only
    // its open transaction. NORMAL syncs at checkpoints, which WAL keeps safe
    // against a crash of the program.
    // The log is copied back by the checkpointer's thread, not by whichever
    // write happens to fill it.
    // The rollback journal (on a network filesystem) syncs each transaction
    // in full, as a file shared over the network needs.
    // Foreign keys go on after the schema steps: a step rebuilding a table
    // must not take the rows of others with it.
    const bool journalSet =
        journal_ == Journal::rollback
            ? runAll({"PRAGMA journal_mode = DELETE", "PRAGMA synchronous = FULL"})
            : runAll({"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", "PRAGMA wal_autocheckpoint = 0"});
    if (!journalSet || !migrate() || !runAll({"PRAGMA foreign_keys = ON"})) {
        damaged_ = true;
        close();
        return false;
    }
    // A good open re-arms noteFailure, so the next failure is logged again.
    reported_ = false;
    return true;
}

void LessonStore::close() {
    // Nothing may hold the file while it is closed or moved aside.
    checkpointer_.wait();
    // close may run more than once (from openFile, keepAside, the destructor), so the connection
    // is removed only while it is registered.
    if (QSqlDatabase::contains(connection_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    open_ = false;
}

// Returns -1 while closed or on any failure, and callers read that as unusable. A new SQLite file
// reports 0.
int LessonStore::schemaVersion() {
    if (!open_) return -1;
    QSqlQuery query = prepare("PRAGMA user_version");
    if (!run(query) || !query.next()) return -1;
    return query.value(0).toInt();
}

// from is read once, and every step above it runs in the order HistorySchema::steps lists them,
// each in its own transaction. A failed step is rolled back and stops the rest, while the steps
// before it stay committed.
bool LessonStore::migrate() {
    const int from = schemaVersion();
    if (from < 0) return false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    for (const HistorySchema::Step& step : HistorySchema::steps()) {
        if (step.version <= from) continue;
        if (!db.transaction()) return false;
        bool ok = true;
        for (const char* statement : step.statements) {
            QSqlQuery query = prepare(statement);
            if (!run(query)) {
                ok = false;
                break;
            }
        }
        if (!commitOrRollBack(ok)) return false;
    }
    return true;
}

void LessonStore::keepAside(const QString& why) {
    close();
    // SQLite pairs the journal files with the database by name: they move with
    // it. A file kept aside before is never overwritten: the next free name.
    const QStringList suffixes{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};
    // The name is free only if none of the three files is taken. Example: if
    // history.sqlite.unreadable exists, or only history.sqlite.unreadable-2-wal, the loop moves on
    // until history.sqlite.unreadable-3.
    QString aside = path_ + QStringLiteral(".unreadable");
    for (int n = 2; std::any_of(suffixes.begin(), suffixes.end(),
                                [&](const QString& suffix) { return QFileInfo::exists(aside + suffix); });
         ++n)
        aside = path_ + QStringLiteral(".unreadable-%1").arg(n);
    bool moved = true;
    // Only files that exist are renamed. moved turns false if any rename fails, though the others
    // still move.
    for (const QString& suffix : suffixes) {
        if (!QFileInfo::exists(path_ + suffix)) continue;
        moved = QFile::rename(path_ + suffix, aside + suffix) && moved;
    }
    if (moved) {
        Diagnostics::log(
            QStringLiteral("kept the unreadable %1 as %2 (%3); a new history begins").arg(path_, aside, why));
        // keptAside carries the new name of the file, not path_, so the user can be told where the
        // old history went.
        setProblem({Problem::keptAside, aside});
    } else {
        Diagnostics::log(QStringLiteral("could not keep the unreadable %1 aside (%2)").arg(path_, why));
    }
    reported_ = true;  // that line says it all
}

// --- Statements ---

QSqlQuery LessonStore::prepare(const char* statement) {
    // The connection is fetched by name without opening it. Forward-only suits queries whose rows
    // are read once, in order. A failed prepare still returns the query, whose exec then fails in
    // run as well.
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromLatin1(statement))) {
        if (isDamage(query.lastError())) damaged_ = true;
        noteFailure(QString::fromLatin1(statement), query.lastError().text());
    }
    return query;
}

// An error code for damage marks the file so the caller's recoverIfDamaged moves it aside, and
// every failure also goes to noteFailure.
bool LessonStore::run(QSqlQuery& query) {
    if (query.exec()) return true;
    if (isDamage(query.lastError())) damaged_ = true;
    noteFailure(query.lastQuery(), query.lastError().text());
    return false;
}

// Stops at the first statement that fails; the ones before it have already run.
bool LessonStore::runAll(std::initializer_list<const char*> statements) {
    for (const char* statement : statements) {
        QSqlQuery query = prepare(statement);
        if (!run(query)) return false;
    }
    return true;
}

// Rolls back both when the work failed and when COMMIT itself failed. Only a failing COMMIT is
// logged here, since run has already logged a failing statement.
bool LessonStore::commitOrRollBack(bool ok) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (ok && db.commit()) return true;
    if (ok) noteFailure(QStringLiteral("COMMIT"), db.lastError().text());
    db.rollback();
    return false;
}

// At most one line per successful open, so a broken file does not flood the log. simplified folds
// the multi-line statements onto one line.
void LessonStore::noteFailure(const QString& what, const QString& error) {
    if (reported_) return;
    reported_ = true;
    Diagnostics::log(QStringLiteral("lesson history %1: %2 failed: %3").arg(path_, what.simplified(), error));
}

// A damaged file found while working goes aside once the statements are done
// with it; the caller's work is lost, the history goes on in a new file.
void LessonStore::recoverIfDamaged() {
    if (!damaged_) return;
    keepAside(QStringLiteral("it is damaged"));
    damaged_ = false;
    // The generation goes up with each file put aside, so LessonRecorder can tell that an id it
    // holds belonged to the file that went.
    ++generation_;
    open();
    // The new file holds none of the old lessons, so views of the list must reread it.
    emit lessonsChanged();
}

// --- Recording ---

std::optional<std::int64_t> LessonStore::beginLesson(const Lesson& lesson) {
    if (!open_) return std::nullopt;
    std::optional<std::int64_t> id;
    {
        QSqlQuery query = prepare(
            "INSERT INTO lessons (started_at, duration_s, loud_s, sign_count, sign_s, loudest_db, average_db,"
            " threshold_db, detector, paused_s, spl_offset_db, name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The start is stored as UTC milliseconds, which lessonFrom and the retention cutoffs
        // compare against.
        query.addBindValue(lesson.startedAt.toMSecsSinceEpoch());
        query.addBindValue(lesson.durationSeconds);
        query.addBindValue(lesson.loudSeconds);
        query.addBindValue(lesson.signCount);
        query.addBindValue(lesson.signSeconds);
        query.addBindValue(lesson.loudestDb);
        query.addBindValue(lesson.averageDb);
        query.addBindValue(lesson.thresholdDb);
        query.addBindValue(detectorText(lesson.detector));
        query.addBindValue(lesson.pausedSeconds);
        query.addBindValue(offsetValue(lesson.splOffsetDb));
        // A null text binds as NULL: outside a timetable the name is empty.
        query.addBindValue(lesson.name.isNull() ? QStringLiteral("") : lesson.name);
        // lastInsertId gives the rowid of the new row, which the recorder passes to every later
        // write.
        if (run(query)) id = query.lastInsertId().toLongLong();
    }
    recoverIfDamaged();
    // cannotWrite is set only while the file is still open. A reopen that failed has already set
    // cannotOpen.
    if (!id && open_) setProblem({Problem::cannotWrite, path_});
    if (id) emit lessonsChanged();
    return id;
}

bool LessonStore::write(std::int64_t lessonId, const LessonBatch& batch) {
    if (!open_) return false;
    // The update and all the row inserts share one transaction, so a failure leaves nothing of the
    // batch. The recorder then sends the whole batch again with the next one.
    bool ok = QSqlDatabase::database(connection_, false).transaction();
    if (ok) {
        {
            const Lesson& lesson = batch.lesson;
            QSqlQuery query = prepare(
                "UPDATE lessons SET duration_s = ?, loud_s = ?, sign_count = ?, sign_s = ?, loudest_db = ?,"
                " average_db = ?, paused_s = ?, spl_offset_db = ? WHERE id = ?");
            query.addBindValue(lesson.durationSeconds);
            query.addBindValue(lesson.loudSeconds);
            query.addBindValue(lesson.signCount);
            query.addBindValue(lesson.signSeconds);
            query.addBindValue(lesson.loudestDb);
            query.addBindValue(lesson.averageDb);
            query.addBindValue(lesson.pausedSeconds);
            query.addBindValue(offsetValue(lesson.splOffsetDb));
            query.addBindValue(static_cast<qlonglong>(lessonId));
            ok = run(query);
            // A lesson deleted meanwhile takes nothing more.
            if (ok && query.numRowsAffected() == 0) ok = false;
        }
        if (ok && !batch.seconds.empty()) {
            QSqlQuery query =
                prepare("INSERT OR REPLACE INTO seconds (lesson_id, second, max_db, mean_db) VALUES (?, ?, ?, ?)");
            for (const LessonSecond& second : batch.seconds) {
                // One prepared statement serves every row: bindValue by position replaces the
                // previous row's values before each exec.
                query.bindValue(0, static_cast<qlonglong>(lessonId));
                query.bindValue(1, second.second);
                query.bindValue(2, static_cast<double>(second.maxDb));
                query.bindValue(3, static_cast<double>(second.meanDb));
                if (!(ok = run(query))) break;
            }
        }
        if (ok && !batch.signs.empty()) {
            QSqlQuery query =
                prepare("INSERT OR REPLACE INTO signs (lesson_id, n, start_s, end_s) VALUES (?, ?, ?, ?)");
            for (const SignInterval& sign : batch.signs) {
                query.bindValue(0, static_cast<qlonglong>(lessonId));
                query.bindValue(1, sign.index);
                query.bindValue(2, sign.startSeconds);
                query.bindValue(3, sign.endSeconds);
                if (!(ok = run(query))) break;
            }
        }
        if (ok && !batch.changes.empty()) {
            QSqlQuery query =
                prepare("INSERT INTO changes (lesson_id, at_s, threshold_db, detector) VALUES (?, ?, ?, ?)");
            for (const SettingChange& change : batch.changes) {
                query.bindValue(0, static_cast<qlonglong>(lessonId));
                query.bindValue(1, change.atSeconds);
                query.bindValue(2, change.thresholdDb);
                query.bindValue(3, detectorText(change.detector));
                if (!(ok = run(query))) break;
            }
        }
        if (ok && !batch.gaps.empty()) {
            QSqlQuery query = prepare("INSERT OR REPLACE INTO gaps (lesson_id, start_s, end_s) VALUES (?, ?, ?)");
            for (const ListeningGap& gap : batch.gaps) {
                query.bindValue(0, static_cast<qlonglong>(lessonId));
                query.bindValue(1, gap.startSeconds);
                query.bindValue(2, gap.endSeconds);
                if (!(ok = run(query))) break;
            }
        }
        // ok ends false if any step or the COMMIT failed, and the rollback undoes the update as
        // well.
        ok = commitOrRollBack(ok);
    } else {
        noteFailure(QStringLiteral("BEGIN"), QSqlDatabase::database(connection_, false).lastError().text());
    }
    recoverIfDamaged();
    // A lesson deleted meanwhile is no trouble of the file's.
    if (!ok && open_ && hasLesson(lessonId))
        setProblem({Problem::cannotWrite, path_});
    else if (ok && problem_.kind == Problem::cannotWrite)
        setProblem({});
    // With wal_autocheckpoint off, the log is copied back only when the checkpointer is asked,
    // which happens after every checkpointEveryWrites good writes. The rollback journal has no log
    // to copy.
    if (ok && journal_ == Journal::writeAheadLog && ++writesSinceCheckpoint_ >= checkpointEveryWrites) {
        writesSinceCheckpoint_ = 0;
        checkpointer_.request(path_);
    }
    if (ok) emit lessonWritten(lessonId);
    return ok;
}

// --- Reading ---

bool LessonStore::hasLesson(std::int64_t lessonId) {
    // The answer is false both when the file is closed and when the query fails, not only when the
    // lesson is absent.
    if (!open_) return false;
    bool found = false;
    {
        QSqlQuery query = prepare("SELECT 1 FROM lessons WHERE id = ?");
        query.addBindValue(static_cast<qlonglong>(lessonId));
        found = run(query) && query.next();
    }
    recoverIfDamaged();
    return found;
}

std::optional<Lesson> LessonStore::lesson(std::int64_t lessonId) {
    if (!open_) return std::nullopt;
    std::optional<Lesson> result;
    {
        QSqlQuery query = prepare(
            "SELECT id, started_at, duration_s, loud_s, sign_count, sign_s, loudest_db, average_db, threshold_db,"
            " detector, paused_s, spl_offset_db, name FROM lessons WHERE id = ?");
        query.addBindValue(static_cast<qlonglong>(lessonId));
        if (run(query) && query.next()) result = lessonFrom(query);
    }
    recoverIfDamaged();
    return result;
}

// Newest first. The id orders lessons that share a start time, so a later insert comes first.
std::vector<Lesson> LessonStore::lessons() {
    std::vector<Lesson> result;
    if (!open_) return result;
    {
        QSqlQuery query = prepare(
            "SELECT id, started_at, duration_s, loud_s, sign_count, sign_s, loudest_db, average_db, threshold_db,"
            " detector, paused_s, spl_offset_db, name FROM lessons ORDER BY started_at DESC, id DESC");
        if (run(query)) {
            while (query.next()) {
                result.push_back(lessonFrom(query));
            }
        }
    }
    recoverIfDamaged();
    return result;
}

std::optional<LessonDetail> LessonStore::detail(std::int64_t lessonId) {
    if (!open_) return std::nullopt;
    std::optional<LessonDetail> result;
    {
        LessonDetail detail;
        bool found = false;
        QSqlQuery query = prepare(
            "SELECT id, started_at, duration_s, loud_s, sign_count, sign_s, loudest_db, average_db, threshold_db,"
            " detector, paused_s, spl_offset_db, name FROM lessons WHERE id = ?");
        query.addBindValue(static_cast<qlonglong>(lessonId));
        if (run(query) && query.next()) {
            detail.lesson = lessonFrom(query);
            found = true;
        }
        // Each read runs only if the ones before it succeeded, and any failure returns nothing
        // rather than a partial detail.
        bool ok = found;
        if (ok) {
            QSqlQuery seconds =
                prepare("SELECT second, max_db, mean_db FROM seconds WHERE lesson_id = ? ORDER BY second");
            seconds.addBindValue(static_cast<qlonglong>(lessonId));
            ok = run(seconds);
            while (ok && seconds.next())
                detail.seconds.push_back(
                    {seconds.value(0).toInt(), seconds.value(1).toFloat(), seconds.value(2).toFloat()});
        }
        if (ok) {
            QSqlQuery signs = prepare("SELECT n, start_s, end_s FROM signs WHERE lesson_id = ? ORDER BY n");
            signs.addBindValue(static_cast<qlonglong>(lessonId));
            ok = run(signs);
            while (ok && signs.next())
                detail.signs.push_back({signs.value(0).toInt(), signs.value(1).toDouble(), signs.value(2).toDouble()});
        }
        if (ok) {
            QSqlQuery changes =
                prepare("SELECT at_s, threshold_db, detector FROM changes WHERE lesson_id = ? ORDER BY at_s, rowid");
            changes.addBindValue(static_cast<qlonglong>(lessonId));
            ok = run(changes);
            while (ok && changes.next())
                detail.changes.push_back(
                    {changes.value(0).toDouble(), changes.value(1).toDouble(), detectorFrom(changes.value(2))});
        }
        if (ok) {
            QSqlQuery gaps = prepare("SELECT start_s, end_s FROM gaps WHERE lesson_id = ? ORDER BY start_s");
            gaps.addBindValue(static_cast<qlonglong>(lessonId));
            ok = run(gaps);
            while (ok && gaps.next()) detail.gaps.push_back({gaps.value(0).toDouble(), gaps.value(1).toDouble()});
        }
        if (ok) result = std::move(detail);
    }
    recoverIfDamaged();
    return result;
}

// Brings a detail read earlier up to date with what has been written since, rereading the lesson
// row and the rows from the last known ones on. It returns false if the lesson is gone. A failure
// in a later read can leave the detail partly replaced.
bool LessonStore::extendDetail(LessonDetail& detail) {
    if (!open_) return false;
    const qlonglong id = detail.lesson.id;
    bool ok = false;
    {
        QSqlQuery query = prepare(
            "SELECT id, started_at, duration_s, loud_s, sign_count, sign_s, loudest_db, average_db, threshold_db,"
            " detector, paused_s, spl_offset_db, name FROM lessons WHERE id = ?");
        query.addBindValue(id);
        ok = run(query) && query.next();
        if (ok) detail.lesson = lessonFrom(query);
    }
    if (ok) {
        // The last second and the last sign may have been written again since.
        const int fromSecond = detail.seconds.empty() ? 0 : detail.seconds.back().second;
        while (!detail.seconds.empty() && detail.seconds.back().second >= fromSecond) detail.seconds.pop_back();
        QSqlQuery seconds =
            prepare("SELECT second, max_db, mean_db FROM seconds WHERE lesson_id = ? AND second >= ? ORDER BY second");
        seconds.addBindValue(id);
        seconds.addBindValue(fromSecond);
        ok = run(seconds);
        while (ok && seconds.next())
            detail.seconds.push_back(
                {seconds.value(0).toInt(), seconds.value(1).toFloat(), seconds.value(2).toFloat()});
    }
    if (ok) {
        const int fromSign = detail.signs.empty() ? 0 : detail.signs.back().index;
        while (!detail.signs.empty() && detail.signs.back().index >= fromSign) detail.signs.pop_back();
        QSqlQuery signs = prepare("SELECT n, start_s, end_s FROM signs WHERE lesson_id = ? AND n >= ? ORDER BY n");
        signs.addBindValue(id);
        signs.addBindValue(fromSign);
        ok = run(signs);
        while (ok && signs.next())
            detail.signs.push_back({signs.value(0).toInt(), signs.value(1).toDouble(), signs.value(2).toDouble()});
    }
    if (ok) {
        // Changes and gaps are few: read whole.
        detail.changes.clear();
        QSqlQuery changes =
            prepare("SELECT at_s, threshold_db, detector FROM changes WHERE lesson_id = ? ORDER BY at_s, rowid");
        changes.addBindValue(id);
        ok = run(changes);
        while (ok && changes.next())
            detail.changes.push_back(
                {changes.value(0).toDouble(), changes.value(1).toDouble(), detectorFrom(changes.value(2))});
    }
    if (ok) {
        detail.gaps.clear();
        QSqlQuery gaps = prepare("SELECT start_s, end_s FROM gaps WHERE lesson_id = ? ORDER BY start_s");
        gaps.addBindValue(id);
        ok = run(gaps);
        while (ok && gaps.next()) detail.gaps.push_back({gaps.value(0).toDouble(), gaps.value(1).toDouble()});
    }
    recoverIfDamaged();
    return ok;
}

// --- Removing ---

bool LessonStore::removeLesson(std::int64_t lessonId) {
    if (!open_) return false;
    // ok is true even when no lesson had that id, and the removal signals still fire then.
    bool ok = QSqlDatabase::database(connection_, false).transaction();
    if (ok) {
        // Its seconds, signs and changes go with it.
        QSqlQuery query = prepare("DELETE FROM lessons WHERE id = ?");
        query.addBindValue(static_cast<qlonglong>(lessonId));
        ok = run(query);
        ok = commitOrRollBack(ok);
    }
    recoverIfDamaged();
    if (ok) emitRemoved();
    return ok;
}

bool LessonStore::removeAll() {
    if (!open_) return false;
    bool ok = QSqlDatabase::database(connection_, false).transaction();
    if (ok) {
        // Like removeLesson, the rows of the other tables go with the lessons through the foreign
        // keys.
        ok = runAll({"DELETE FROM lessons"});
        ok = commitOrRollBack(ok);
    }
    recoverIfDamaged();
    if (ok) emitRemoved();
    return ok;
}

// Strictly before: a lesson started exactly at the cutoff stays. A failure returns 0, the same as
// nothing to remove.
int LessonStore::removeLessonsBefore(const QDateTime& cutoff) {
    if (!open_) return 0;
    int removed = 0;
    bool ok = QSqlDatabase::database(connection_, false).transaction();
    if (ok) {
        const qlonglong ms = cutoff.toMSecsSinceEpoch();
        QSqlQuery query = prepare("DELETE FROM lessons WHERE started_at < ?");
        query.addBindValue(ms);
        ok = run(query);
        // numRowsAffected counts rows of lessons only, not the rows removed with them.
        if (ok) removed = query.numRowsAffected();
        ok = commitOrRollBack(ok);
    }
    recoverIfDamaged();
    if (!ok) return 0;
    if (removed > 0) emitRemoved();
    return removed;
}

// Uses the same comparison as removeLessonsBefore, so it counts what that call would delete for
// the same cutoff.
int LessonStore::countLessonsBefore(const QDateTime& cutoff) {
    if (!open_) return 0;
    int count = 0;
    {
        QSqlQuery query = prepare("SELECT count(*) FROM lessons WHERE started_at < ?");
        query.addBindValue(cutoff.toMSecsSinceEpoch());
        if (run(query) && query.next()) count = query.value(0).toInt();
    }
    recoverIfDamaged();
    return count;
}

void LessonStore::emitRemoved() {
    // lessonsRemoved is emitted before the general lessonsChanged.
    emit lessonsRemoved();
    emit lessonsChanged();
}

// --- Retention ---

std::optional<int> LessonStore::retentionDays() {
    // The default stands when the file is closed, when no choice is stored, or when the value is
    // neither foreverText nor a positive number, such as "0", "-3" or "abc".
    std::optional<int> days = defaultRetentionDays;
    if (!open_) return days;
    {
        QSqlQuery query = prepare("SELECT value FROM preferences WHERE key = ?");
        query.addBindValue(QString::fromLatin1(retentionKey));
        if (run(query) && query.next()) {
            const QString value = query.value(0).toString();
            bool isNumber = false;
            const int number = value.toInt(&isNumber);
            if (value == QLatin1String(foreverText))
                days.reset();
            else if (isNumber && number > 0)
                days = number;
        }
    }
    recoverIfDamaged();
    return days;
}

void LessonStore::setRetentionDays(std::optional<int> days) {
    if (!open_) return;
    bool ok = false;
    {
        QSqlQuery query = prepare("INSERT OR REPLACE INTO preferences (key, value) VALUES (?, ?)");
        query.addBindValue(QString::fromLatin1(retentionKey));
        // No days is stored as foreverText, which retentionDays reads back as keeping lessons
        // forever.
        query.addBindValue(days ? QString::number(*days) : QString::fromLatin1(foreverText));
        ok = run(query);
    }
    recoverIfDamaged();
    // LessonRecorder applies the new retention on this signal.
    if (ok) emit retentionChanged();
}

// True once any value is stored, even one that retentionDays ignores in favour of the default.
bool LessonStore::hasRetentionChoice() { return preference(QString::fromLatin1(retentionKey)).has_value(); }

std::optional<QString> LessonStore::preference(const QString& key) {
    if (!open_) return std::nullopt;
    std::optional<QString> value;
    {
        QSqlQuery query = prepare("SELECT value FROM preferences WHERE key = ?");
        query.addBindValue(key);
        if (run(query) && query.next()) value = query.value(0).toString();
    }
    recoverIfDamaged();
    return value;
}

// Unlike setRetentionDays, this emits no signal.
bool LessonStore::setPreference(const QString& key, const QString& value) {
    if (!open_) return false;
    bool ok = false;
    {
        QSqlQuery query = prepare("INSERT OR REPLACE INTO preferences (key, value) VALUES (?, ?)");
        query.addBindValue(key);
        query.addBindValue(value);
        ok = run(query);
    }
    recoverIfDamaged();
    return ok;
}

// Example: with 30 days, the cutoff is now minus 30 days, so a lesson started 31 days ago goes and
// one started 29 days ago stays. Forever removes nothing and returns 0.
int LessonStore::applyRetention(const QDateTime& now) {
    const std::optional<int> days = retentionDays();
    if (!days) return 0;
    return removeLessonsBefore(now.addDays(-*days));
}

}  // namespace hushnow
