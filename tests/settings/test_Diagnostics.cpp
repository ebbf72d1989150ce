/*
 * Exercises Diagnostics::log, which appends one UTC-stamped line per call to the application's log
 * file under the XDG state home. lines() reads the log back and splits it. message() checks each
 * line's stamp and the two-space separator before returning the text. The tests cover folder
 * creation, the time zone of the stamp, embedded line breaks, text that is not UTF-8, concurrent
 * writers and an unwritable location.
 */
#include "app/platform/AppPaths.h"
#include "app/platform/Diagnostics.h"
#include "tests/support/TemporaryXdgHome.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <thread>
#include <vector>

namespace hushnow {
namespace {

class DiagnosticsTest : public TemporaryXdgHome {
protected:
    // Splitting text that ends in a line feed leaves an empty last element. It is checked and then
    // dropped, so the count equals the number of written lines.
    static QStringList lines() {
        QStringList all = QString::fromUtf8(readFile(AppPaths::logFile())).split(QLatin1Char('\n'));
        EXPECT_EQ(all.last(), QString());  // every line ends with a line feed
        all.removeLast();
        return all;
    }
    // The message of a line, after checking the stamp and the two spaces.
    static QString message(const QString& line) {
        // Second-precision ISO 8601 stamp with a Z suffix, two spaces, then the rest of the line
        // as the message.
        static const QRegularExpression form(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ)  (.*)$"));
        const QRegularExpressionMatch match = form.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        return match.captured(2);
    }
};

TEST_F(DiagnosticsTest, FirstLineCreatesTheFolderAndLaterLinesAppend) {
    ASSERT_FALSE(QFileInfo::exists(stateHome()));
    Diagnostics::log("launched. hotkey ⌃⌥⇧⌘Q registered=true");
    EXPECT_TRUE(QFileInfo(stateHome() + "/HushNow/HushNow.log").isFile());
    Diagnostics::log(QStringLiteral("second"));
    Diagnostics::log(std::string_view("third"));

    const QStringList all = lines();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(message(all[0]), QStringLiteral("launched. hotkey ⌃⌥⇧⌘Q registered=true"));
    EXPECT_EQ(message(all[1]), QStringLiteral("second"));
    EXPECT_EQ(message(all[2]), QStringLiteral("third"));
}

TEST_F(DiagnosticsTest, StampIsTheCurrentTimeInUtc) {
    qputenv("TZ", "Pacific/Kiritimati");  // UTC+14: a local stamp would be far off
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    Diagnostics::log("now");
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    qunsetenv("TZ");

    // A stamp of the form YYYY-MM-DDTHH:MM:SSZ is exactly 20 characters.
    const QString stamp = lines().value(0).left(20);
    const QDateTime logged = QDateTime::fromString(stamp, Qt::ISODate);
    ASSERT_TRUE(logged.isValid()) << stamp.toStdString();
    EXPECT_EQ(logged.timeSpec(), Qt::UTC);
    // The stamp has no milliseconds, so the lower bound is cut to whole seconds as well; a before
    // of 12:00:00.700 becomes 12:00:00.
    EXPECT_GE(logged, before.addMSecs(-before.time().msec()));
    EXPECT_LE(logged, after);
}

// The newline is not escaped, so the second half of the message shows up as a line without a
// stamp, and the file holds three lines.
TEST_F(DiagnosticsTest, ALineBreakInTheMessageIsWrittenAsItIs) {
    Diagnostics::log("could not read\nprofiles.json");
    Diagnostics::log("next");
    const QStringList all = lines();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(message(all[0]), QStringLiteral("could not read"));
    EXPECT_EQ(all[1], QStringLiteral("profiles.json"));
    EXPECT_EQ(message(all[2]), QStringLiteral("next"));
}

// A message that is not valid UTF-8 is dropped entirely, so only the later line reaches the file.
TEST_F(DiagnosticsTest, TextThatIsNotUtf8IsNotWritten) {
    Diagnostics::log(std::string_view("file \xff\xfe.caf"));
    Diagnostics::log("next");
    const QStringList all = lines();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(message(all[0]), QStringLiteral("next"));
}

TEST_F(DiagnosticsTest, LinesFromManyThreadsNeverInterleave) {
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            // Each line is "thread N " (9 characters) followed by 100 copies of the thread's own
            // letter. A different length, or fewer than 100 copies of the last character, would
            // mean two writes were mixed.
            const std::string padding(100, char('A' + t));  // letters not in "thread"
            for (int i = 0; i < perThread; ++i) Diagnostics::log("thread " + std::to_string(t) + " " + padding);
        });
    for (auto& w : writers) w.join();

    const QStringList all = lines();
    ASSERT_EQ(all.size(), threads * perThread);
    for (const QString& line : all) {
        const QString text = message(line);
        ASSERT_EQ(text.size(), 9 + 100) << line.toStdString();
        EXPECT_EQ(text.count(text.back()), 100) << line.toStdString();
    }
}

// A plain file sits where the state folder would have to be created. Logging is expected to return
// quietly and leave that file's content unchanged.
TEST_F(DiagnosticsTest, UnwritableLocationIsSilent) {
    writeFile(root() + "/blocked", "a file where the state folder should be");
    qputenv("XDG_STATE_HOME", (root() + "/blocked").toUtf8());
    Diagnostics::log("nowhere to go");
    EXPECT_EQ(readFile(root() + "/blocked"), "a file where the state folder should be");
}

}  // namespace
}  // namespace hushnow
