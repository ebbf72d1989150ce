// The hushnow program itself: its command line, and a second launch on the
// same desktop bringing the first one's window forward instead of starting
// another HushNow.
#include "tests/shell/DesktopSession.h"
#include "tests/shell/ProgramHome.h"

#include <QDateTime>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>

namespace hushnow::test {
namespace {

// HUSHNOW_PROGRAM is a string macro naming the program that every test in this file starts.
const QString program = QStringLiteral(HUSHNOW_PROGRAM);

// On the shell tests' desktop, or with no display at all.
QProcessEnvironment environment(const ProgramHome& home, bool withDisplay = true) {
    // Starts from the home's environment and always replaces the session bus with
    // DesktopSession::noSessionBus(); only the bus test below overrides it with an address of its
    // own.
    QProcessEnvironment env = home.environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), DesktopSession::noSessionBus());
    // withDisplay false removes DISPLAY, which the command-line cases use to show that they answer
    // without a desktop.
    if (withDisplay)
        env.insert(QStringLiteral("DISPLAY"), DesktopSession::display());
    else
        env.remove(QStringLiteral("DISPLAY"));
    return env;
}

// The exit code and both output streams of a finished run, decoded with the local 8-bit encoding.
struct Finished {
    int exitCode;
    QString out;
    QString err;
};

Finished run(const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // Blocks for up to 30 s; a timeout fails the expectation, naming the arguments, but the
    // partial result is still returned.
    EXPECT_TRUE(p.waitForFinished(30000)) << arguments.join(QLatin1Char(' ')).toStdString();
    // A crash or kill gives -1, which no expected exit code in these tests uses, so it always
    // fails the comparison.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

// The top-level windows of the display that are mapped and at least this big.
int mappedWindowsAtLeast(int width, int height) {
    // Opens its own xcb connection to the test display on every call, so the count reflects the
    // server's state at that moment.
    xcb_connection_t* c = xcb_connect(DesktopSession::display().toLocal8Bit().constData(), nullptr);
    int count = 0;
    // Only the first screen's root is examined.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Only direct children of the root, that is top-level windows, are counted; if the tree query
    // fails, the count stays 0.
    if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
            // A window counts only when both replies arrived, it is viewable, and both its width
            // and its height reach the limits; for example, 1024x768 counts for 900x700 but
            // 1024x600 does not.
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry->width >= width &&
                geometry->height >= height)
                ++count;
            // xcb replies are malloc'd, so they are released with free; free on a null reply does
            // nothing.
            std::free(attributes);
            std::free(geometry);
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return count;
}

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    // stdoutHas and stderrHas are substrings; an empty string is contained in any output, so ""
    // means that stream is not checked.
    const char* stdoutHas;
    const char* stderrHas;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersWithoutADisplay) {
    const CommandLineCase& c = GetParam();
    ProgramHome home;
    const Finished r = run(c.arguments, environment(home, false));
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.stdoutHas))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.stderrHas))) << r.err.toStdString();
    // A switch that only answers leaves no socket file behind.
    EXPECT_FALSE(QFile::exists(home.socket()));
}

INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLine,
    ::testing::Values(CommandLineCase{"help", {QStringLiteral("--help")}, 0, "Usage: hushnow [options]", ""},
                      CommandLineCase{"version", {QStringLiteral("--version")}, 0, "HushNow " HUSHNOW_VERSION "\n", ""},
                      CommandLineCase{
                          "audioFileWithoutPath", {QStringLiteral("--audio-file")}, 2, "", "--audio-file needs"},
                      CommandLineCase{"audioFileMissing",
                                      {QStringLiteral("--audio-file"), QStringLiteral("/nonexistent/room.wav")},
                                      2,
                                      "",
                                      "cannot read /nonexistent/room.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Program, ASecondLaunchBringsTheFirstOnesWindowForwardAndEnds) {
    ProgramHome home;
    QProcess first;
    first.setProcessEnvironment(environment(home));
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    // --logcpu makes the program write the status line that the log check below waits for.
    first.start(program, {QStringLiteral("--logcpu")});
    ASSERT_TRUE(first.waitForStarted());
    // The socket is how the second launch finds the first one, so the second launch waits until it
    // exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(home.socket()); }, 20000));
    // In the tray only.
    QTest::qWait(1500);
    EXPECT_EQ(mappedWindowsAtLeast(900, 700), 0);

    // No arguments: the second launch only asks the first to reopen.
    const Finished second = run({}, environment(home));
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    // Exactly one large window may appear; two would mean the second launch opened a window of its
    // own.
    ASSERT_TRUE(QTest::qWaitFor([] { return mappedWindowsAtLeast(900, 700) == 1; }, 10000));
    EXPECT_EQ(first.state(), QProcess::Running);
    // Its CPU line says so within a second or two.
    const auto log = [&] {
        QFile file(home.logFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The first launch was given no --listen, so its window is shown while the status stays
    // stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains("tab=home  window=visible  status=stopped"); }, 10000))
        << log().toStdString();

    // The session ends: the program quits in order.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(home.socket()));

    QFile settingsFile(home.settingsFile());
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray settings = settingsFile.readAll();
    // The settings file is searched as text for these keys, so the exact spacing after the colon
    // matters.
    EXPECT_TRUE(settings.contains("\"app.hasLaunchedBefore\": true"));
    EXPECT_TRUE(settings.contains("\"HushNowMainWindow\""));
    // registered=true because nothing else held the shortcut when this program launched.
    EXPECT_TRUE(log().contains("  launched. hotkey Ctrl+Alt+Shift+Super+Q registered=true\n"));
}

TEST(Program, ListensToASoundFileInPlaceOfTheMicrophone) {
    ProgramHome home;
    const QString sound = home.dir.filePath(QStringLiteral("room.wav"));
    // Needs sox on the search path; it makes 2 s of mono pink noise at 44100 Hz, and the test
    // stops if sox fails.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                 QStringLiteral("-c"), QStringLiteral("1"), sound, QStringLiteral("synth"),
                                 QStringLiteral("2"), QStringLiteral("pinknoise")}),
              0);
    QProcess app;
    app.setProcessEnvironment(environment(home));
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    // --listen starts listening at launch, and --audio-file feeds it the file instead of the
    // microphone.
    app.start(program, {QStringLiteral("--listen"), QStringLiteral("--logcpu"), QStringLiteral("--audio-file"), sound});
    ASSERT_TRUE(app.waitForStarted());
    const auto log = [&] {
        QFile file(home.logFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The file's rate and channels, buffers arriving.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return log().contains("status=running  buffer=512  callbacks/s=") && log().contains("channels=1\n"); },
        20000))
        << log().toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitCode(), 0);
}

// The program listening to a sound file, with its socket up; ended at the end.
class RunningProgram {
public:
    // The process starts listening to the sound file; callers still wait for it to start and for
    // its socket themselves.
    explicit RunningProgram(const QProcessEnvironment& env, const QString& sound) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, {QStringLiteral("--listen"), QStringLiteral("--audio-file"), sound});
    }
    // Runs even when an ASSERT ends the test early, so no program is left running; after 20 s
    // without an exit it is killed.
    ~RunningProgram() {
        process.terminate();
        if (!process.waitForFinished(20000)) process.kill();
    }
    QProcess process;
};

// Makes 2 s of mono pink noise at 48000 Hz, scaled by sox's vol 0.01; the exit code of sox is not
// checked here.
QString makeSound(const ProgramHome& home) {
    const QString sound = home.dir.filePath(QStringLiteral("room.wav"));
    QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"),
                       QStringLiteral("1"), sound, QStringLiteral("synth"), QStringLiteral("2"),
                       QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.01")});
    return sound;
}

struct Step {
    QStringList arguments;
    int exitCode;
    // A prefix of the answer; each loop below decides for itself whether the answer is read from
    // stdout or stderr.
    const char* answerStarts;  // the first line on stdout (0) or stderr (otherwise)
};

TEST(ProgramCommands, WithoutARunningOneStatusSaysSoAndThePausesFail) {
    ProgramHome home;
    for (const Step& step :
         {Step{{QStringLiteral("--status")}, 3, "HushNow is not running."},
          Step{{QStringLiteral("--pause"), QStringLiteral("10m")}, 3, "hushnow: HushNow is not running."},
          Step{{QStringLiteral("--stop")}, 3, "hushnow: HushNow is not running."},
          Step{{QStringLiteral("--pause"), QStringLiteral("10x")}, 2, "hushnow: --pause: bad duration '10x'"},
          Step{{QStringLiteral("--pause")}, 2, "hushnow: --pause needs a duration"},
          Step{{QStringLiteral("--stop"), QStringLiteral("--start")}, 2, "hushnow: one of --pause"}}) {
        const Finished r = run(step.arguments, environment(home, false));
        // Picks stdout for a success or for --status; any other failure is read from stderr.
        const QString answer =
            step.exitCode == 0 || step.arguments.first() == QLatin1String("--status") ? r.out : r.err;
        EXPECT_EQ(r.exitCode, step.exitCode)
            << step.arguments.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(answer.startsWith(QString::fromUtf8(step.answerStarts))) << answer.toStdString();
        // None of these commands leaves a socket behind, so none of them took the running
        // instance's place.
        EXPECT_FALSE(QFile::exists(home.socket()));
    }
}

TEST(ProgramCommands, EachVerbActsOnTheRunningOneAndSaysWhatItDid) {
    ProgramHome home;
    RunningProgram first(environment(home), makeSound(home));
    ASSERT_TRUE(first.process.waitForStarted());
    // The socket exists before listening has begun, so the status is polled until it reports
    // listening.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(home.socket()); }, 20000));
    // Listening once the status says so.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return run({QStringLiteral("--status")}, environment(home)).out.startsWith("listening, room "); },
        20000));

    // Computed before any command runs, so it can only be earlier than or equal to the program's
    // own ten minutes on.
    const QString until =
        QStringLiteral("Paused until ") + QDateTime::currentDateTime().addSecs(600).toString(QStringLiteral("HH:mm"));
    const std::vector<Step> steps{
        {{QStringLiteral("--pause"), QStringLiteral("10m")}, 0, "Paused until "},
        {{QStringLiteral("--status")}, 0, "paused until "},
        {{QStringLiteral("--pause-lesson")}, 1, "hushnow: no lesson of the timetable is going on"},
        {{QStringLiteral("--resume")}, 0, "listening"},
        {{QStringLiteral("--status")}, 0, "listening, room "},
        {{QStringLiteral("--stop")}, 0, "paused"},
        {{QStringLiteral("--status")}, 0, "paused, sign down"},
        {{QStringLiteral("--start")}, 0, "listening"},
        {{QStringLiteral("--pause"), QStringLiteral("1h30m")}, 0, "Paused until "},
        {{QStringLiteral("--start")}, 0, "listening"},
    };
    // The steps share one running program and each depends on the state left by the one before,
    // for example --status after --stop must read "paused, sign down".
    for (const Step& step : steps) {
        const Finished r = run(step.arguments, environment(home));
        // Unlike the loop above, stdout is read only on success, so the failing --pause-lesson is
        // read from stderr.
        const QString answer = step.exitCode == 0 ? r.out : r.err;
        EXPECT_EQ(r.exitCode, step.exitCode)
            << step.arguments.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(answer.startsWith(QString::fromUtf8(step.answerStarts)))
            << step.arguments.join(QLatin1Char(' ')).toStdString() << ": " << answer.toStdString();
        // Every answer is exactly one line.
        EXPECT_EQ(answer.count(QLatin1Char('\n')), 1) << answer.toStdString();
        // The ten minutes end at the wall clock's time ten minutes on (or a minute later at a turn of the minute).
        if (step.arguments == QStringList{QStringLiteral("--pause"), QStringLiteral("10m")}) {
            // Example: if until was computed at 10:44:59 as 10:54 and the program answered at
            // 10:45:00 with 10:55, the second computation, made after the answer, matches it.
            EXPECT_TRUE(answer.trimmed() == until ||
                        answer.trimmed() == QStringLiteral("Paused until ") +
                                                QDateTime::currentDateTime().addSecs(600).toString("HH:mm"))
                << answer.toStdString();
        }
    }

    // Strangers on the socket, garbage and a silent caller, change nothing.
    for (const QByteArray& garbage : {QByteArray(300, 'x'), QByteArray("pause -5\n"), QByteArray("pause 10m\n"),
                                      QByteArray("\0\n", 2), QByteArray("status extra\n"), QByteArray()}) {
        QLocalSocket stranger;
        stranger.connectToServer(home.socket());
        ASSERT_TRUE(stranger.waitForConnected(5000));
        stranger.write(garbage);
        stranger.waitForBytesWritten(1000);
        // The result of the 300 ms wait is ignored; no reply leaves readAll empty, which also
        // passes the check.
        stranger.waitForReadyRead(300);
        EXPECT_FALSE(stranger.readAll().startsWith("ok")) << garbage.toStdString();
    }
    // After all the strangers, the program is still listening and still running.
    const Finished status = run({QStringLiteral("--status")}, environment(home));
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.startsWith("listening, room ")) << status.out.toStdString();
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

TEST(ProgramCommands, StartWithoutARunningOneStartsItListening) {
    ProgramHome home;
    QProcess started;
    QProcessEnvironment env = environment(home);
    started.setProcessEnvironment(env);
    started.setProcessChannelMode(QProcess::ForwardedChannels);
    // --start with no instance running makes this process the instance itself, listening to the
    // file.
    started.start(program, {QStringLiteral("--start"), QStringLiteral("--audio-file"), makeSound(home)});
    ASSERT_TRUE(started.waitForStarted());
    // It stays: it is HushNow now.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return run({QStringLiteral("--status")}, env).out.startsWith("listening, room "); }, 20000));
    EXPECT_EQ(started.state(), QProcess::Running);
    started.terminate();
    ASSERT_TRUE(started.waitForFinished(20000));
}

// A session bus of the test's own.
class SessionBus {
public:
    // dbus-daemon prints the bus address on its standard output, and the first line read is the
    // address; it stays empty if the daemon does not start or print within 20 s.
    SessionBus() {
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (daemon.waitForStarted() && daemon.waitForReadyRead(20000))
            address = QString::fromLocal8Bit(daemon.readLine()).trimmed();
    }
    // Ends the daemon when the test ends, so the bus does not outlive it.
    ~SessionBus() {
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
    // busctl on this bus, its output.
    Finished busctl(const QStringList& arguments) const {
        // busctl is pointed at this bus with --address; the exit code is taken without checking
        // for a normal exit.
        QProcess p;
        p.start(QStringLiteral("busctl"), QStringList{QStringLiteral("--address=") + address} + arguments);
        p.waitForFinished(20000);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }
    QProcess daemon;
    QString address;
};

TEST(ProgramOnTheBus, TheVerbsAndTheStateThroughBusctlAndDbusSend) {
    SessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    ProgramHome home;
    QProcessEnvironment env = environment(home);
    // Replaces the no-bus address set by environment(), so the program registers on this test's
    // bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    RunningProgram first(env, makeSound(home));
    ASSERT_TRUE(first.process.waitForStarted());

    // Service name, object path and interface, in the order busctl expects after its verb.
    const QStringList object{QStringLiteral("org.hushnow.hushnow"), QStringLiteral("/org/hushnow/hushnow"),
                             QStringLiteral("org.hushnow.hushnow.Listening")};
    const auto property = [&](const QString& name) {
        // busctl prints the type signature before the value, as in "b true" or "s \"...\"", so the
        // values are compared with that prefix.
        return bus.busctl(QStringList{QStringLiteral("get-property")} + object + QStringList{name}).out.trimmed();
    };
    const auto call = [&](const QString& method, const QStringList& arguments = {}) {
        return bus.busctl(QStringList{QStringLiteral("call")} + object + QStringList{method} + arguments);
    };
    // Registration and listening happen after the process starts, so Listening is polled for up to
    // 20 s.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return property(QStringLiteral("Listening")) == QLatin1String("b true"); }, 20000));
    EXPECT_EQ(property(QStringLiteral("SignIsUp")), QStringLiteral("b false"));
    EXPECT_TRUE(property(QStringLiteral("Status")).startsWith("s \"listening, room "))
        << property(QStringLiteral("Status")).toStdString();

    // busctl takes the argument's signature "s" before its value.
    Finished r = call(QStringLiteral("Pause"), {QStringLiteral("s"), QStringLiteral("10m")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("s \"Paused until ")) << r.out.toStdString();
    EXPECT_EQ(property(QStringLiteral("Listening")), QStringLiteral("b false"));
    EXPECT_EQ(property(QStringLiteral("Paused")), QStringLiteral("b true"));
    // Only the leading "20" of the string is checked, not the full time.
    EXPECT_TRUE(property(QStringLiteral("PausedUntil")).startsWith("s \"20"))
        << property(QStringLiteral("PausedUntil")).toStdString();

    // Refusals are errors with the reason.
    r = call(QStringLiteral("Pause"), {QStringLiteral("s"), QStringLiteral("soon")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("bad duration")) << r.err.toStdString();
    r = call(QStringLiteral("PauseLesson"));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("no lesson")) << r.err.toStdString();

    // dbus-send as a script would use it.
    QProcess send;
    // --print-reply makes dbus-send print the method's string reply, which is checked below.
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--bus=") + bus.address, QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.hushnow.hushnow"), QStringLiteral("/org/hushnow/hushnow"),
                QStringLiteral("org.hushnow.hushnow.Listening.Resume")});
    ASSERT_TRUE(send.waitForFinished(20000));
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    EXPECT_TRUE(send.readAllStandardOutput().contains("string \"listening\""));
    // The Resume call through dbus-send changes the same properties that busctl reads.
    EXPECT_EQ(property(QStringLiteral("Listening")), QStringLiteral("b true"));
    EXPECT_EQ(property(QStringLiteral("Paused")), QStringLiteral("b false"));

    // The interface as introspection shows it: the signals for the sign.
    const Finished introspect = bus.busctl({QStringLiteral("introspect"), object[0], object[1], object[2]});
    EXPECT_TRUE(introspect.out.contains(".SignUp") && introspect.out.contains(".SignDown"))
        << introspect.out.toStdString();
}

}  // namespace
}  // namespace hushnow::test
