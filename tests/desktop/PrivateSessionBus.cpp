#include "tests/desktop/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>

#include <sys/prctl.h>

#include <csignal>

namespace hushnow::test {
namespace {

// A test that is stopped from outside (a timeout) takes its daemons with it.
void endWithTheTest(QProcess& process) {
    // The lambda runs in the child between fork and exec, so the kernel sends SIGTERM to the child
    // when its parent dies.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Asks politely first: SIGTERM and up to 5 s to exit, then SIGKILL and another 5 s; a process that
// is not running returns at once.
void end(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QDBusMessage control(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.hushnow.TestControl"),
                                          QStringLiteral("/org/hushnow/Test"), QStringLiteral("org.hushnow.Test"),
                                          method);
}

}  // namespace

PrivateSessionBus::~PrivateSessionBus() {
    if (daemon_) end(*daemon_);
}

bool PrivateSessionBus::start() {
    daemon_ = std::make_unique<QProcess>();
    // Only stderr is forwarded, so stdout stays readable for the printed address.
    daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTheTest(*daemon_);
    // --print-address=1 writes the bus address as one line on stdout; --nofork keeps the daemon as
    // the child that QProcess watches.
    daemon_->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_->waitForStarted(30000)) return false;
    const QDeadlineTimer deadline(30000);
    while (!daemon_->canReadLine() && !deadline.hasExpired()) daemon_->waitForReadyRead(1000);
    address_ = QString::fromLocal8Bit(daemon_->readLine()).trimmed();
    // Empty when the deadline passed or the daemon exited without printing.
    if (address_.isEmpty()) return false;
    // Child processes started after this inherit it, and so does the first session-bus connection
    // this process makes.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit());
    return true;
}

StandInDesktop::~StandInDesktop() { stop(); }

bool StandInDesktop::start(const QStringList& arguments) {
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTheTest(*process_);
    // Debian's own Python, which has the Debian modules the script uses.
    process_->start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(HUSHNOW_STAND_IN_DESKTOP)} + arguments);
    if (!process_->waitForStarted(30000)) return false;
    const QDeadlineTimer deadline(60000);
    // Waits up to 60 s for the first line, and stops early if the script exits; no line at all, or
    // any other text, counts as failure.
    while (!process_->canReadLine() && !deadline.hasExpired() && process_->state() == QProcess::Running)
        process_->waitForReadyRead(1000);
    return process_->readLine().trimmed() == "ready";
}

void StandInDesktop::stop() {
    if (!process_) return;
    end(*process_);
    process_.reset();
}

bool StandInDesktop::activate(const QString& id) {
    QDBusMessage call = control(QStringLiteral("Activate"));
    call << id;
    const QDBusReply<bool> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
    // An error reply or a timeout after 30 s makes the reply invalid, which returns false.
    return reply.isValid() && reply.value();
}

void StandInDesktop::setColorScheme(uint scheme) {
    QDBusMessage call = control(QStringLiteral("SetColorScheme"));
    call << scheme;
    QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
}

QStringList StandInDesktop::items() {
    const QDBusReply<QStringList> reply =
        QDBusConnection::sessionBus().call(control(QStringLiteral("Items")), QDBus::Block, 30000);
    // On any error this returns an empty list.
    return reply.isValid() ? reply.value() : QStringList();
}

}  // namespace hushnow::test
