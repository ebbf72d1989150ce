#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace hushnow {

// One HushNow per user. The first launch holds a lock file and listens on a
// local socket, both in the user's runtime folder; a later launch finds the
// lock held, asks the running one through the socket to come forward, and
// ends. A lock left by a program that crashed is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int answerTimeoutMs = 5000;

    // `folder` holds the lock and the socket: by default $XDG_RUNTIME_DIR, or
    // a private folder in the temporary folder where that is not set.
    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();
    QString lockPath() const;
    QString socketPath() const;

    // Whether this launch is the one; needs no application object.
    bool claim();
    // The one: accepts the requests of later launches. Needs the application
    // object. Whether it could listen.
    bool listen();
    // A later launch: asks the running one to reopen and waits for its
    // answer; whether it answered.
    bool askToReopen(int timeoutMs = answerTimeoutMs) const;
    // Stops answering and removes the socket; the lock stays until destruction.
    void close();

signals:
    // A later launch asked for the program to come forward.
    void reopenRequested();

private:
    void accept();

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace hushnow
