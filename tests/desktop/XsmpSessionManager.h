#pragma once

#include <QString>

#include <memory>
#include <string>
#include <thread>

namespace hushnow::test {

// A session manager of the test's own that speaks XSMP, as the X11
// desktops' session managers do: a program started with address() in
// SESSION_MANAGER registers with it, and endSession() ends the session the
// way a logout does, asking every client to save itself for a shutdown and
// each one that is done to die.
//
// Its ICE connections are served on a thread of its own (libICE is used
// from that thread only); the counts may be read from any thread.
class XsmpSessionManager {
public:
    XsmpSessionManager();
    ~XsmpSessionManager();
    XsmpSessionManager(const XsmpSessionManager&) = delete;
    XsmpSessionManager& operator=(const XsmpSessionManager&) = delete;

    // Listens for clients; false (and error()) when it cannot.
    bool start();
    const std::string& error() const { return error_; }
    // The value for SESSION_MANAGER: its local (Unix socket) address only.
    QString address() const { return address_; }

    void endSession();

    int registeredClients() const;
    // Clients that answered the save with success, and those told to die.
    int savedClients() const;
    int dyingClients() const;

    struct Server;

private:
    std::unique_ptr<Server> server_;
    std::thread thread_;
    std::string error_;
    QString address_;
};

}  // namespace hushnow::test
