/*
 * Checks the one-line text exchanged over the instance socket: each InstanceCommand survives
 * request() followed by parse(), any line that is not an exact request parses to nothing, and
 * InstanceAnswer writes and reads "ok" or "error" lines with the text on the same line. Answers
 * keep to one line of at most InstanceCommand::longestLine bytes, even when the text holds a
 * newline or is too long.
 */
#include "app/shell/InstanceCommand.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

using Verb = InstanceCommand::Verb;

TEST(InstanceCommand, EveryRequestReadsBackAsItself) {
    // Covers every verb, plus pauses of 600 s and of 86400 s; 86400 is the largest accepted, since
    // 86401 is refused in the next test.
    for (const InstanceCommand& c :
         {InstanceCommand{Verb::reopen, {}}, InstanceCommand{Verb::pause, std::chrono::seconds(600)},
          InstanceCommand{Verb::pause, std::chrono::seconds(86400)}, InstanceCommand{Verb::pauseLesson, {}},
          InstanceCommand{Verb::resume, {}}, InstanceCommand{Verb::start, {}}, InstanceCommand{Verb::stop, {}},
          InstanceCommand{Verb::status, {}}}) {
        // parse returns a value that is empty on failure; here it must equal the command that
        // produced the line.
        EXPECT_EQ(InstanceCommand::parse(c.request()), c) << c.request().toStdString();
    }
    // What launches before these commands send, still understood.
    EXPECT_EQ(InstanceCommand::parse("reopen\n"), (InstanceCommand{Verb::reopen, {}}));
}

TEST(InstanceCommand, AnythingElseIsNoRequest) {
    // Each line breaks one rule: the line end must be a single "\n" with no "\r", the verb must be
    // lowercase and exact, and no extra words or spaces are allowed.
    for (const QByteArray& line : {QByteArray("reopen"),
                                   QByteArray("\n"),
                                   QByteArray(""),
                                   QByteArray("REOPEN\n"),
                                   QByteArray("reopen \n"),
                                   QByteArray("status now\n"),
                                   QByteArray("pause\n"),
                                   QByteArray("pause \n"),
                                   QByteArray("pause 0\n"),
                                   QByteArray("pause 010\n"),
                                   QByteArray("pause -5\n"),
                                   QByteArray("pause +5\n"),
                                   QByteArray("pause 10m\n"),
                                   QByteArray("pause 86401\n"),
                                   QByteArray("pause 99999999999999999999\n"),
                                   QByteArray("pause  5\n"),
                                   QByteArray("pause 5\n\n"),
                                   QByteArray("stop\r\n"),
                                   QByteArray("sto\0p\n", 6),
                                   QByteArray(300, 'x') + '\n'})
        EXPECT_FALSE(InstanceCommand::parse(line)) << line.toStdString();
}

TEST(InstanceAnswer, OneLineEachWayWhateverTheText) {
    EXPECT_EQ(InstanceAnswer({true, QStringLiteral("Paused until 10:45")}).line(), "ok Paused until 10:45\n");
    // With empty text, the line is "ok" alone, with no trailing space.
    EXPECT_EQ(InstanceAnswer({true, {}}).line(), "ok\n");
    // A reason with a newline in it (a device's name) stays one line.
    EXPECT_EQ(InstanceAnswer({false, QStringLiteral("bad\ndevice")}).line(), "error bad device\n");
    // Too long: cut, and not in the middle of a letter.
    const QByteArray longLine = InstanceAnswer({true, QString(300, QChar(0x00E9))}).line();
    EXPECT_LE(longLine.size(), InstanceCommand::longestLine);
    EXPECT_TRUE(longLine.endsWith('\n'));
    EXPECT_FALSE(QString::fromUtf8(longLine).contains(QChar::ReplacementCharacter));

    const auto ok = InstanceAnswer::parse("ok listening, room 54 dB SPL, sign down\n");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->ok);
    EXPECT_EQ(ok->text, QStringLiteral("listening, room 54 dB SPL, sign down"));
    const auto error = InstanceAnswer::parse("error no lesson\n");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->ok);
    // "ok" or "error" must be a whole word and the line must end in "\n"; otherwise nothing is
    // parsed.
    for (const char* garbage : {"okay\n", "ok", "error", "fine thanks\n", ""})
        EXPECT_FALSE(InstanceAnswer::parse(garbage)) << garbage;
}

}  // namespace
}  // namespace hushnow
