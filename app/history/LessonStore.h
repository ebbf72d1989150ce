#pragma once

#include "app/history/Lesson.h"
#include "app/history/WalCheckpointer.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QSqlQuery;

namespace hushnow {

// The lesson history in one SQLite file (WAL journal, or a rollback journal on
// a network filesystem), through Qt SQL, every statement with bound
// parameters. Main thread only.
//
// A file that cannot be opened, is not a database, is damaged or cannot be
// brought to the current schema is kept aside as "<file>.unreadable" with one
// line in the diagnostics log, and a new one is started; if even that fails
// the store stays closed and every call does nothing. A file written by a
// newer HushNow (a higher schema version) is left untouched and not used.
class LessonStore : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultRetentionDays = 90;
    // Writes between two checkpoints: five minutes of a lesson.
    static constexpr int checkpointEveryWrites = 60;
    // Checkpoints that ran to the end on the checkpointer's thread.
    int checkpointsCompleted() const { return checkpointer_.completed(); }

    // <data>/HushNow/history.sqlite
    static QString defaultPath();

    // How changes reach the file. The write-ahead log lets the tab read while
    // the recorder writes, but it needs memory shared through the filesystem,
    // which a network home folder does not give: there the rollback journal.
    enum class Journal { automatic, writeAheadLog, rollback };

    explicit LessonStore(const QString& path = defaultPath(), Journal journal = Journal::automatic,
                         QObject* parent = nullptr);
    ~LessonStore() override;
    LessonStore(const LessonStore&) = delete;
    LessonStore& operator=(const LessonStore&) = delete;

    // Why lessons are not, or were not all, kept; the tab says so.
    struct Problem {
        enum Kind {
            none,
            newerFile,    // the file is from a newer HushNow: left alone, nothing kept
            cannotOpen,   // the file or its folder cannot be opened or made: nothing kept
            cannotWrite,  // the latest write failed (a full disk, a read-only folder)
            keptAside,    // a damaged file was moved to `path`; a new history began
        };
        Kind kind = none;
        QString path;
        friend bool operator==(const Problem&, const Problem&) = default;
    };
    const Problem& problem() const { return problem_; }

    const QString& path() const { return path_; }
    bool isOpen() const { return open_; }
    // The journal in use: writeAheadLog or rollback.
    Journal journal() const { return journal_; }
    // Grows each time a new file had to be started: ids of before mean nothing in it.
    int generation() const { return generation_; }
    int schemaVersion();

    // --- Recording ---
    // A new lesson with the given totals; its id, or nothing when closed.
    std::optional<std::int64_t> beginLesson(const Lesson& lesson);
    // Adds a batch to a lesson in one transaction; false when the lesson is gone.
    bool write(std::int64_t lessonId, const LessonBatch& batch);

    // --- Reading ---
    std::vector<Lesson> lessons();  // newest first
    std::optional<Lesson> lesson(std::int64_t lessonId);
    bool hasLesson(std::int64_t lessonId);
    std::optional<LessonDetail> detail(std::int64_t lessonId);
    // Brings a detail read before up to date, reading only what its lesson
    // gained since (a live lesson's chart); false when the lesson is gone.
    bool extendDetail(LessonDetail& detail);

    // --- Removing ---
    bool removeLesson(std::int64_t lessonId);
    bool removeAll();
    // Lessons that started before `cutoff`; how many went.
    int removeLessonsBefore(const QDateTime& cutoff);
    int countLessonsBefore(const QDateTime& cutoff);

    // --- Retention: how many days of lessons to keep; none means forever ---
    std::optional<int> retentionDays();
    void setRetentionDays(std::optional<int> days);
    // Removes the lessons older than the retention allows at `now`.
    int applyRetention(const QDateTime& now);
    // Whether a retention was ever chosen in this file.
    bool hasRetentionChoice();

    // The history's own small facts, by key; nothing when absent or closed.
    std::optional<QString> preference(const QString& key);
    bool setPreference(const QString& key, const QString& value);

signals:
    // A lesson was added or removed, or the file was started afresh.
    void lessonsChanged();
    // One lesson took a write: its totals and rows grew.
    void lessonWritten(std::int64_t lessonId);
    // Lessons were deleted (lessonsChanged follows).
    void lessonsRemoved();
    void retentionChanged();
    void problemChanged();

private:
    bool open();
    bool openFile();
    void close();
    bool migrate();
    void keepAside(const QString& why);
    void recoverIfDamaged();
    // Runs a prepared query; a damaged file found on the way is kept aside
    // and the store starts afresh.
    bool run(QSqlQuery& query);
    bool runAll(std::initializer_list<const char*> statements);
    QSqlQuery prepare(const char* statement);
    bool commitOrRollBack(bool ok);
    void emitRemoved();
    void setProblem(const Problem& problem);
    void noteFailure(const QString& what, const QString& error);

    QString path_;
    Journal journal_;
    QString connection_;
    // Checkpoints run off the main thread, every so many writes.
    WalCheckpointer checkpointer_;
    int writesSinceCheckpoint_ = 0;
    bool open_ = false;
    int generation_ = 0;
    bool damaged_ = false;   // a statement found the file damaged
    bool reported_ = false;  // one log line per run of failures
    Problem problem_;
};

}  // namespace hushnow
