// The hushnow program itself: its command line, and a second launch on the
// same desktop bringing the first one's window forward instead of starting
// another HushNow.
#include "tests/shell/DesktopSession.h"
#include "tests/shell/ProgramHome.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>

namespace hushnow::test {
namespace {

const QString program = QStringLiteral(HUSHNOW_PROGRAM);

// On the shell tests' desktop, or with no display at all.
QProcessEnvironment environment(const ProgramHome& home, bool withDisplay = true) {
    QProcessEnvironment env = home.environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), DesktopSession::noSessionBus());
    if (withDisplay)
        env.insert(QStringLiteral("DISPLAY"), DesktopSession::display());
    else
        env.remove(QStringLiteral("DISPLAY"));
    return env;
}

struct Finished {
    int exitCode;
    QString out;
    QString err;
};

Finished run(const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(30000)) << arguments.join(QLatin1Char(' ')).toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

// The top-level windows of the display that are mapped and at least this big.
int mappedWindowsAtLeast(int width, int height) {
    xcb_connection_t* c = xcb_connect(DesktopSession::display().toLocal8Bit().constData(), nullptr);
    int count = 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry->width >= width &&
                geometry->height >= height)
                ++count;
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
    first.start(program, {QStringLiteral("--logcpu")});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(home.socket()); }, 20000));
    // In the tray only.
    QTest::qWait(1500);
    EXPECT_EQ(mappedWindowsAtLeast(900, 700), 0);

    const Finished second = run({}, environment(home));
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return mappedWindowsAtLeast(900, 700) == 1; }, 10000));
    EXPECT_EQ(first.state(), QProcess::Running);
    // Its CPU line says so within a second or two.
    const auto log = [&] {
        QFile file(home.logFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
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
    EXPECT_TRUE(settings.contains("\"app.hasLaunchedBefore\": true"));
    EXPECT_TRUE(settings.contains("\"HushNowMainWindow\""));
    EXPECT_TRUE(log().contains("  launched. hotkey Ctrl+Alt+Shift+Super+Q registered=true\n"));
}

TEST(Program, ListensToASoundFileInPlaceOfTheMicrophone) {
    ProgramHome home;
    const QString sound = home.dir.filePath(QStringLiteral("room.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                 QStringLiteral("-c"), QStringLiteral("1"), sound, QStringLiteral("synth"),
                                 QStringLiteral("2"), QStringLiteral("pinknoise")}),
              0);
    QProcess app;
    app.setProcessEnvironment(environment(home));
    app.setProcessChannelMode(QProcess::ForwardedChannels);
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

}  // namespace
}  // namespace hushnow::test
