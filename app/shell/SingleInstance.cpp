#include "app/shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace hushnow {
namespace {

// A caller that has not said what it wants by then is not one of ours.
constexpr int requestTimeoutMs = 5000;

// The user id of the program at the other end of a local socket, if the
// system says.
std::optional<uid_t> peerUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() { close(); }

void SingleInstance::close() {
    if (!server_) return;
    server_->close();  // removes the socket file
    delete server_;
    server_ = nullptr;
}

QString SingleInstance::defaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
    // Private to the user, as the runtime folder would be.
    const QString fallback = QDir::tempPath() + QStringLiteral("/hushnow-%1").arg(getuid());
    QDir().mkpath(fallback);
    QFile::setPermissions(fallback, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return fallback;
}

QString SingleInstance::lockPath() const { return folder_ + QStringLiteral("/hushnow.lock"); }

QString SingleInstance::socketPath() const { return folder_ + QStringLiteral("/hushnow.socket"); }

bool SingleInstance::claim() {
    lock_ = std::make_unique<QLockFile>(lockPath());
    // Held for the whole run, however long: never stale by age, only when
    // the process that holds it has gone.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    lock_.reset();
    return false;
}

bool SingleInstance::listen() {
    if (!lock_) return false;
    // We hold the lock, so a socket file left here is from a run that ended badly.
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return server_->listen(socketPath());
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket file is the user's alone; the credentials make sure of it.
        if (peerUser(socket->socketDescriptor()) != getuid()) {
            ++refused_;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(requestTimeoutMs, socket, [this, socket] {
            if (socket->state() != QLocalSocket::ConnectedState) return;  // answered, or gone
            ++refused_;
            socket->abort();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
    }
}

void SingleInstance::answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // A line longer than any request: not one of ours.
        if (socket->bytesAvailable() >= InstanceCommand::longestLine) {
            ++refused_;
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(InstanceCommand::longestLine + 1);
    const std::optional<InstanceCommand> command = InstanceCommand::parse(line);
    if (!command) {
        ++refused_;
        socket->abort();
        return;
    }
    // One request per connection: what follows it is ignored.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    InstanceAnswer reply{true, {}};
    if (command->verb != InstanceCommand::Verb::reopen)
        reply = handler_ ? handler_(*command) : InstanceAnswer{false, QStringLiteral("not accepted here")};
    socket->write(reply.line());
    socket->flush();
    if (command->verb == InstanceCommand::Verb::reopen) emit reopenRequested();
    socket->disconnectFromServer();
}

bool SingleInstance::askToReopen(int timeoutMs) const {
    const std::optional<InstanceAnswer> reply = send(InstanceCommand{}, timeoutMs, timeoutMs);
    return reply && reply->ok;
}

std::optional<InstanceAnswer> SingleInstance::send(const InstanceCommand& command, int connectTimeoutMs,
                                                   int timeoutMs) const {
    // The running program may still be starting: try until it listens.
    QLocalSocket socket;
    for (int waited = 0;; waited += 100) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(100)) break;
        if (waited >= connectTimeoutMs) return std::nullopt;
        usleep(100 * 1000);
    }
    socket.write(command.request());
    if (!socket.waitForBytesWritten(timeoutMs)) return std::nullopt;
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() >= InstanceCommand::longestLine) return std::nullopt;
        if (!socket.waitForReadyRead(timeoutMs)) return std::nullopt;
    }
    return InstanceAnswer::parse(socket.readLine(InstanceCommand::longestLine + 1));
}

}  // namespace hushnow
