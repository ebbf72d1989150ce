/*
 * Runs Xvfb as a child process through setpriv and learns its display number through a pipe. The
 * server is stopped with SIGTERM, and with SIGKILL if it lingers. start() first stops any earlier
 * server, so one object holds at most one child. pid_ is -1 whenever no child is held, so stop()
 * and the destructor do nothing after a stop or a failed start. display_ is written only when a
 * start succeeds, and error_ keeps the reason for the latest failure.
 */
#include "tests/shell/XvfbDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hushnow::test {

XvfbDisplay::~XvfbDisplay() { stop(); }

bool XvfbDisplay::start(const QString& geometry) { return start(QStringList{geometry}); }

bool XvfbDisplay::start(const QStringList& screens) {
    stop();
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The dup2 onto descriptor 3 creates a copy
    // without that flag, so the server inherits only that copy.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = QStringLiteral("pipe: %1").arg(std::strerror(errno));
        return false;
    }
    // The server writes its display number to descriptor 3 once it is ready.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Through setpriv, so the server ends with the test even when the test is
    // killed (a timeout) before its destructor runs.
    std::vector<std::string> words{"setpriv", "--pdeathsig", "TERM", "Xvfb", "-displayfd", "3"};
    // Each geometry becomes its own screen argument; {"1920x1080x24", "1280x800x24"} gives
    // "-screen 0 1920x1080x24 -screen 1 1280x800x24".
    for (qsizetype i = 0; i < screens.size(); ++i)
        words.insert(words.end(), {"-screen", std::to_string(i), screens[i].toStdString()});
    // -nolisten tcp limits the server to local connections. -noreset keeps it from resetting when
    // its last client disconnects.
    words.insert(words.end(), {"-nolisten", "tcp", "-noreset"});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "setpriv", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once. If the server then exits without writing, read
    // returns end of file instead of waiting out the poll timeout.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        pid_ = -1;
        error_ = QStringLiteral("Xvfb could not be started: %1").arg(std::strerror(rc));
        return false;
    }

    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    // Reads until a newline arrives, the pipe ends or fails, or 20 seconds pass with no data,
    // taking up to 32 bytes at a time; "5\n" becomes display ":5".
    while (number.find('\n') == std::string::npos && poll(&pfd, 1, 20000) > 0) {
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    const QString trimmed = QString::fromStdString(number).trimmed();
    // Nothing was read, so the server died or never became ready; stop() reaps or kills it, so no
    // child is left behind.
    if (trimmed.isEmpty()) {
        stop();
        error_ = QStringLiteral("Xvfb did not report a display");
        return false;
    }
    display_ = QLatin1Char(':') + trimmed;
    return true;
}

void XvfbDisplay::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Up to 100 checks 50 ms apart, about five seconds in all, for the server to exit on SIGTERM
    // before SIGKILL is sent.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        usleep(50 * 1000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace hushnow::test
