// The hushnow program ending on a desktop with no tray (Xvfb, nothing on its
// private session bus), listening to the shared private sound server: the
// main window is then HushNow's home and refuses to close while it listens,
// yet a termination signal, the session manager ending the session (over
// XSMP, from a session manager of the test's own) or "Quit HushNow" must
// end the program, whatever is open, after writing the lesson and the
// settings.

#include "app/history/LessonStore.h"
#include "tests/desktop/BareDesktop.h"
#include "tests/desktop/XsmpSessionManager.h"
#include "tests/shell/ProgramHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <ostream>

#include <csignal>

namespace hushnow::test {
namespace {

[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new BareDesktop);

const QString program = QStringLiteral(HUSHNOW_PROGRAM);
constexpr int waitMs = 30000;

// How many mapped windows of the display have exactly this title.
int visibleWindowsTitled(const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
    if (!search.waitForFinished(10000)) return -1;
    return static_cast<int>(
        QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

enum class Open { nothing, aboutDialog, sign };
enum class Ending { sigterm, sigint, sighup, quitKeys, sessionEnd };

struct QuitCase {
    const char* name;
    bool listening;
    Open open;
    Ending ending;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class QuitWithoutTray : public ::testing::TestWithParam<QuitCase> {
protected:
    void TearDown() override {
        for (QProcess* p : {app_.get(), noise_.get()}) {
            if (!p || p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(5000);
        }
    }

    // Settings a previous run left: the popover of a first launch is not
    // wanted, and for the sign any sound at all holds it on at once.
    // With the easy trigger, any noise is over the threshold; the sign then
    // goes up at once unless it is switched off.
    void seedSettings(bool easyTrigger, bool showSign) {
        QDir().mkpath(QFileInfo(home_.settingsFile()).absolutePath());
        QFile file(home_.settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(!easyTrigger ? R"({"app.hasLaunchedBefore": true})"
                   : showSign   ? R"({"app.hasLaunchedBefore": true, "detector.thresholdDb": -70,
                                    "detector.holdOnMs": 0, "detector.holdOffMs": 10000})"
                                : R"({"app.hasLaunchedBefore": true, "detector.thresholdDb": -70,
                                    "detector.holdOnMs": 0, "detector.holdOffMs": 10000, "app.triggerAction": false})");
    }

    // Pink noise into the sink the virtual microphone hears, for a minute.
    void playNoise() {
        const QString sound = home_.dir.filePath(QStringLiteral("noise.wav"));
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"),
                       QStringLiteral("2"), sound, QStringLiteral("synth"), QStringLiteral("60"),
                       QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.5")}),
                  0);
        noise_ = std::make_unique<QProcess>();
        noise_->setProcessChannelMode(QProcess::ForwardedChannels);
        noise_->start(QStringLiteral("paplay"), {QStringLiteral("--device=room"), sound});
        ASSERT_TRUE(noise_->waitForStarted(waitMs));
    }

    void launch(bool listening, const QString& sessionManager = {}) {
        QProcessEnvironment env = home_.environment();
        env.insert(QStringLiteral("DISPLAY"), BareDesktop::display());
        if (sessionManager.isEmpty())
            env.remove(QStringLiteral("SESSION_MANAGER"));
        else
            env.insert(QStringLiteral("SESSION_MANAGER"), sessionManager);
        app_ = std::make_unique<QProcess>();
        app_->setProcessEnvironment(env);
        app_->setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments{QStringLiteral("--window"), QStringLiteral("--logcpu")};
        if (listening) arguments << QStringLiteral("--listen");
        app_->start(program, arguments);
        ASSERT_TRUE(app_->waitForStarted(waitMs));
        const QByteArray state = listening ? "window=visible  status=running" : "window=visible  status=stopped";
        ASSERT_TRUE(QTest::qWaitFor([&] { return home_.log().contains(state); }, waitMs)) << home_.log().toStdString();
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^HushNow$")});
        ASSERT_TRUE(search.waitForFinished(10000));
        windowId_ = QString::fromLatin1(search.readAllStandardOutput()).trimmed();
        // The window is home, and the only one (the sign is not up before it).
        ASSERT_FALSE(windowId_.isEmpty());
        ASSERT_FALSE(windowId_.contains(QLatin1Char('\n'))) << windowId_.toStdString();
    }

    // Keys go to the focused window; there is no window manager to activate it.
    void focusTheWindow() { xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId_}); }

    ProgramHome home_;
    QString windowId_;
    std::unique_ptr<QProcess> app_;
    std::unique_ptr<QProcess> noise_;
};

TEST_P(QuitWithoutTray, EndsInOrder) {
    const QuitCase& c = GetParam();
    // A short stretch with nothing over the threshold is no lesson, so a
    // listening run hears noise over it (with the sign off unless it is the
    // case), so that there is a lesson for the ending to write.
    seedSettings(c.listening, c.open == Open::sign);
    XsmpSessionManager session;
    if (c.ending == Ending::sessionEnd) {
        ASSERT_TRUE(session.start()) << session.error();
    }
    launch(c.listening, session.address());
    if (c.ending == Ending::sessionEnd) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.registeredClients() == 1; }, waitMs));
    }
    if (c.listening) playNoise();
    if (c.listening && c.open != Open::sign) QTest::qWait(1500);

    switch (c.open) {
        case Open::nothing:
            break;
        case Open::aboutDialog:
            focusTheWindow();
            xdotool({QStringLiteral("key"), QStringLiteral("alt+h"), QStringLiteral("Return")});
            ASSERT_TRUE(
                QTest::qWaitFor([] { return visibleWindowsTitled(QStringLiteral("About HushNow")) == 1; }, waitMs));
            break;
        case Open::sign:
            // The window and the sign over the one screen.
            ASSERT_TRUE(QTest::qWaitFor([] { return visibleWindowsTitled(QStringLiteral("HushNow")) == 2; }, waitMs));
            break;
    }

    QElapsedTimer ending;
    ending.start();
    switch (c.ending) {
        case Ending::sigterm:
            ::kill(static_cast<pid_t>(app_->processId()), SIGTERM);
            break;
        case Ending::sigint:
            ::kill(static_cast<pid_t>(app_->processId()), SIGINT);
            break;
        case Ending::sighup:
            ::kill(static_cast<pid_t>(app_->processId()), SIGHUP);
            break;
        case Ending::quitKeys:
            focusTheWindow();
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
            break;
        case Ending::sessionEnd:
            session.endSession();
            break;
    }
    ASSERT_TRUE(app_->waitForFinished(waitMs)) << "still running after " << waitMs << " ms";
    std::cout << c.name << ": ended " << ending.elapsed() << " ms after being asked\n";
    EXPECT_EQ(app_->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app_->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(home_.socket()));
    if (c.ending == Ending::sessionEnd) {
        // It saved when asked, and went when told to.
        EXPECT_EQ(session.savedClients(), 1);
        EXPECT_EQ(session.dyingClients(), 1);
    }

    // Quitting is not switching listening off: the next launch listens again.
    EXPECT_TRUE(home_.settings().contains(c.listening ? "\"app.isMonitoring\": true" : "\"app.isMonitoring\": false"))
        << home_.settings().toStdString();
    EXPECT_TRUE(home_.settings().contains("\"HushNowMainWindow\"")) << home_.settings().toStdString();
    LessonStore store(home_.historyFile());
    const std::vector<Lesson> lessons = store.lessons();
    if (!c.listening) {
        EXPECT_TRUE(lessons.empty());
        return;
    }
    ASSERT_EQ(lessons.size(), 1u);
    EXPECT_GT(lessons.front().durationSeconds, 0.5);
    if (c.open == Open::sign) {
        EXPECT_GE(lessons.front().signCount, 1);
        EXPECT_GT(lessons.front().signSeconds, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, QuitWithoutTray,
    ::testing::Values(QuitCase{"sigtermWhileListening", true, Open::nothing, Ending::sigterm},
                      QuitCase{"sigintWhileListening", true, Open::nothing, Ending::sigint},
                      QuitCase{"sighupWhileListening", true, Open::nothing, Ending::sighup},
                      QuitCase{"quitKeysWhileListening", true, Open::nothing, Ending::quitKeys},
                      QuitCase{"sigtermNotListening", false, Open::nothing, Ending::sigterm},
                      QuitCase{"sigtermWithADialogOpen", true, Open::aboutDialog, Ending::sigterm},
                      QuitCase{"sigtermWithTheSignUp", true, Open::sign, Ending::sigterm},
                      QuitCase{"quitKeysWithTheSignUp", true, Open::sign, Ending::quitKeys},
                      QuitCase{"sessionEndWhileListening", true, Open::nothing, Ending::sessionEnd},
                      QuitCase{"sessionEndWithADialogOpen", true, Open::aboutDialog, Ending::sessionEnd}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hushnow::test
