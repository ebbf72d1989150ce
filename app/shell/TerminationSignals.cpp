/*
 * Turns SIGTERM, SIGINT and SIGHUP into a quit of the event loop through a pipe. The handler
 * writes one byte, a socket notifier on the read end wakes the main thread, and received drains
 * the pipe and quits. The destructor puts the default handlers back before it closes the pipe.
 */
#include "app/shell/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace hushnow {
namespace {

// The handler may only do async-signal-safe things: it writes one byte to a
// pipe that the event loop watches.
int pipeFds[2] = {-1, -1};
constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // If the pipe cannot be made, no handlers are installed and the signals keep their default
    // action. The non-blocking ends keep a full pipe from stalling the handler, and they let the
    // drain loop stop once the pipe is empty.
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::received);
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : handledSignals) sigaction(s, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    for (const int s : handledSignals) std::signal(s, SIG_DFL);
    delete notifier_;
    notifier_ = nullptr;
    for (int& fd : pipeFds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void TerminationSignals::handle(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(pipeFds[1], &byte, 1);
}

void TerminationSignals::received() {
    char buffer[16];
    // Reading every byte turns several signals before one wake-up into a single quit, and the
    // notifier does not fire again for them.
    while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    QCoreApplication::quit();
}

}  // namespace hushnow
