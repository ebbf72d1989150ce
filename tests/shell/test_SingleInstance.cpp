// One HushNow per user: the lock, the socket, and what a later launch does.
#include "app/shell/SingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

#include <sys/wait.h>
#include <unistd.h>

namespace hushnow {
namespace {

// Each test gets its own fresh temporary folder, so the lock and socket of one test never meet
// those of another.
class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
};

// Blocks, as a second program would, on another thread so the first can answer.
bool askFromAnotherLaunch(const QString& folder, int timeoutMs = SingleInstance::answerTimeoutMs) {
    // The later instance is built and used wholly on a worker thread, while the running one's
    // server lives on the test thread. The result is true only when claim fails because the lock
    // is held and the running instance answered within timeoutMs.
    auto answer = std::async(std::launch::async, [folder, timeoutMs] {
        SingleInstance later(folder);
        return !later.claim() && later.askToReopen(timeoutMs);
    });
    // qWaitFor spins the test thread's event loop while polling, which lets the first instance
    // accept the connection and emit reopenRequested; the extra 5000 ms means a slow reply is
    // reported by askToReopen itself rather than by this wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                timeoutMs + 5000));
    return answer.get();
}

TEST_F(SingleInstanceTest, ALaterLaunchAsksTheRunningOneToReopen) {
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    int reopens = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopens; });

    EXPECT_TRUE(askFromAnotherLaunch(folder.path()));
    EXPECT_EQ(reopens, 1);
    // A second ask shows the server keeps listening after answering the first request.
    EXPECT_TRUE(askFromAnotherLaunch(folder.path()));
    EXPECT_EQ(reopens, 2);
}

TEST_F(SingleInstanceTest, TheOneThatQuitLeavesThePlaceToTheNext) {
    {
        SingleInstance first(folder.path());
        ASSERT_TRUE(first.claim());
        ASSERT_TRUE(first.listen());
        EXPECT_TRUE(QFile::exists(first.socketPath()));
    }
    // The first instance was destroyed at the closing brace above, giving up its lock and socket,
    // so a new one on the same folder must be able to claim and listen.
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(next.listen());
}

TEST_F(SingleInstanceTest, ALockAndSocketLeftByACrashedRunAreTakenOver) {
    const QString lockPath = folder.filePath(QStringLiteral("hushnow.lock"));
    // The child takes the lock and leaves a plain file where the socket goes, then leaves through
    // _exit, which skips destructors; the lock file stays behind, naming a process that no longer
    // runs.
    const pid_t child = fork();
    if (child == 0) {
        QLockFile lock(lockPath);
        lock.tryLock(0);
        QFile socket(folder.filePath(QStringLiteral("hushnow.socket")));
        socket.open(QIODevice::WriteOnly);
        _exit(0);  // without unlocking
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFile::exists(lockPath));

    SingleInstance next(folder.path());
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(next.listen());
    int reopens = 0;
    QObject::connect(&next, &SingleInstance::reopenRequested, [&] { ++reopens; });
    EXPECT_TRUE(askFromAnotherLaunch(folder.path()));
    EXPECT_EQ(reopens, 1);
}

TEST_F(SingleInstanceTest, ARunningOneThatDoesNotAnswerIsReportedSo) {
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());  // holds the lock but never listens
    // With the lock held and nobody listening, the ask must give up after its 300 ms and report
    // false.
    EXPECT_FALSE(askFromAnotherLaunch(folder.path(), 300));
}

TEST_F(SingleInstanceTest, SomethingElseOnTheSocketIsNotMistakenForARequest) {
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    int reopens = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopens; });
    QLocalSocket stranger;
    stranger.connectToServer(first.socketPath());
    ASSERT_TRUE(stranger.waitForConnected(2000));
    // Two hundred bytes with no newline, then a line that is not the expected request: the server
    // must drop the connection without emitting reopenRequested.
    stranger.write(QByteArray(200, 'x'));
    stranger.write("\nreopen please\n");
    stranger.flush();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(reopens, 0);
}

}  // namespace
}  // namespace hushnow
