#include "app/shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace hushnow {
namespace {

const QByteArray reopenRequest = QByteArrayLiteral("reopen\n");
const QByteArray answer = QByteArrayLiteral("ok\n");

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
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // Nobody sends long lines; a client that does is not ours.
                if (socket->bytesAvailable() > 64) socket->abort();
                return;
            }
            const QByteArray line = socket->readLine();
            if (line == reopenRequest) {
                socket->write(answer);
                socket->flush();
                emit reopenRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askToReopen(int timeoutMs) const {
    // The running program may still be starting: try until it listens.
    QLocalSocket socket;
    for (int waited = 0;; waited += 100) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(100)) break;
        if (waited >= timeoutMs) return false;
        usleep(100 * 1000);
    }
    socket.write(reopenRequest);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    return socket.readLine() == answer;
}

}  // namespace hushnow
