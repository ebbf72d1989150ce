#pragma once

#include "app/shell/InstanceCommand.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace hushnow {

// One HushNow per user. The first launch holds a lock file and listens on a
// local socket, both in the user's runtime folder; a later launch finds the
// lock held, asks the running one through the socket to come forward (or to
// pause, resume, say how it is: InstanceCommand), and ends. A lock left by a
// program that crashed is taken over. Only the same user's programs are
// answered: the socket is the user's alone, and each caller's credentials are
// checked as well.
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
    // A later launch: sends `command` and waits for the answer; none when
    // nothing answers (no instance, or one that does not respond in time).
    // `connectTimeoutMs` is how long to wait for a program still starting.
    std::optional<InstanceAnswer> send(const InstanceCommand& command, int connectTimeoutMs = answerTimeoutMs,
                                       int timeoutMs = answerTimeoutMs) const;

    // What the running one does for every request but reopen; without a
    // handler they are refused.
    using Handler = std::function<InstanceAnswer(const InstanceCommand&)>;
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Connections turned away: another user's, garbage, too slow.
    int refused() const { return refused_; }
    // Stops answering and removes the socket; the lock stays until destruction.
    void close();

signals:
    // A later launch asked for the program to come forward.
    void reopenRequested();

private:
    void accept();
    void answer(QLocalSocket* socket);

    QString folder_;
    Handler handler_;
    int refused_ = 0;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace hushnow
