/*
 * Runs a minimal X session manager for tests on its own thread. start() initialises SMlib with
 * newClient, which points every protocol callback at the shared Server; it then opens the ICE
 * listeners, keeps the first "local/" address and starts Server::serve. serve polls listeners and
 * connections, accepting and processing messages, so the callbacks and the clients and connections
 * vectors are touched only by that thread. The test thread talks to it through atomics: endSession
 * raises endRequested, after which every registered client is asked to save for a logout and told
 * to die once it reports done, and the counters report progress.
 */
#include "tests/desktop/XsmpSessionManager.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace hushnow::test {

struct XsmpSessionManager::Server {
    IceListenObj* listeners = nullptr;
    int listenerCount = 0;
    std::vector<IceConn> connections;
    // Filled on registration and emptied by a close or a dropped connection; the logout walks it.
    std::vector<SmsConn> clients;  // registered, not yet closed
    std::atomic<bool> stop{false};
    std::atomic<bool> endRequested{false};
    // Read and written only by the serving thread; it makes the logout's save requests go out
    // once.
    bool ending = false;
    // The counters are written by callbacks on the serving thread and read by the test thread.
    std::atomic<int> registered{0};
    std::atomic<int> saved{0};
    std::atomic<int> dying{0};

    void serve();
    void forget(SmsConn client) { std::erase(clients, client); }
};

namespace {

using Server = XsmpSessionManager::Server;

// Every client on this machine is let in: ICE's cookies are for sessions
// shared over a network, and this one's socket is private to the test.
Bool anyLocalHost(char*) { return True; }

// SMlib hands the previous id over to be freed; a fresh id is given anyway, and returning 0 when
// none can be generated refuses the registration.
Status registerClient(SmsConn client, SmPointer data, char* previousId) {
    auto* server = static_cast<Server*>(data);
    std::free(previousId);
    char* id = SmsGenerateClientID(client);
    if (!id) return 0;
    SmsRegisterClientReply(client, id);
    std::free(id);
    server->clients.push_back(client);
    ++server->registered;
    return 1;
}

// Every interaction request is granted at once.
void interactRequest(SmsConn client, SmPointer, int) { SmsInteract(client); }
void interactDone(SmsConn, SmPointer, Bool) {}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// Phase 2 is granted at once, without waiting for other clients.
void saveYourselfPhase2Request(SmsConn client, SmPointer) { SmsSaveYourselfPhase2(client); }

// Only a successful save is counted, yet the client is told to die either way.
void saveYourselfDone(SmsConn client, SmPointer data, Bool success) {
    auto* server = static_cast<Server*>(data);
    if (success) ++server->saved;
    // The logout goes on: the client is done with saving, so it goes.
    SmsDie(client);
    ++server->dying;
}

// The client is removed from clients before SmsCleanUp frees it; then its connection is closed
// without shutdown negotiation and removed from connections, so serve will not process it again.
void closeConnection(SmsConn client, SmPointer data, int count, char** reasons) {
    auto* server = static_cast<Server*>(data);
    SmFreeReasons(count, reasons);
    IceConn connection = SmsGetIceConnection(client);
    server->forget(client);
    SmsCleanUp(client);
    IceSetShutdownNegotiation(connection, False);
    IceCloseConnection(connection);
    std::erase(server->connections, connection);
}

// Properties are discarded, but their memory, which SMlib hands over, is freed.
void setProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}

// Every request gets an empty property list.
void getProperties(SmsConn client, SmPointer) { SmsReturnProperties(client, 0, nullptr); }

Status newClient(SmsConn, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    // The mask enables all ten callbacks; zeroing first leaves no field uninitialised, and each
    // callback receives the Server passed to SmsInitialize.
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client = {registerClient, data};
    callbacks->interact_request = {interactRequest, data};
    callbacks->interact_done = {interactDone, data};
    callbacks->save_yourself_request = {saveYourselfRequest, data};
    callbacks->save_yourself_phase2_request = {saveYourselfPhase2Request, data};
    callbacks->save_yourself_done = {saveYourselfDone, data};
    callbacks->close_connection = {closeConnection, data};
    callbacks->set_properties = {setProperties, data};
    callbacks->delete_properties = {deleteProperties, data};
    callbacks->get_properties = {getProperties, data};
    return 1;
}

// A client that went away without saying so.
void dropConnection(Server& server, IceConn connection) {
    // Collected first, because forget erases from clients and would upset the loop over it.
    std::vector<SmsConn> gone;
    for (SmsConn client : server.clients)
        if (SmsGetIceConnection(client) == connection) gone.push_back(client);
    for (SmsConn client : gone) {
        server.forget(client);
        SmsCleanUp(client);
    }
    IceSetShutdownNegotiation(connection, False);
    IceCloseConnection(connection);
    std::erase(server.connections, connection);
}

}  // namespace

void XsmpSessionManager::Server::serve() {
    while (!stop.load()) {
        if (endRequested.load() && !ending) {
            ending = true;
            // As a logout: save for a shutdown, the user may be asked.
            for (SmsConn client : clients) SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
        }
        // The connections as polled: processing may close some, accepting adds others.
        const std::vector<IceConn> polled = connections;
        std::vector<pollfd> fds;
        // Listeners come first, then connections in polled order, so fds[listenerCount + k]
        // belongs to polled[k].
        for (int i = 0; i < listenerCount; ++i) fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn connection : polled) fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
        // The 50 ms timeout bounds how long stop and endRequested wait to be seen; errors and
        // timeouts both just loop.
        if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
        for (std::size_t k = 0; k < polled.size(); ++k) {
            const pollfd& fd = fds[static_cast<std::size_t>(listenerCount) + k];
            if (!(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Skips a connection that a callback earlier in this pass already closed.
            if (std::find(connections.begin(), connections.end(), polled[k]) == connections.end()) continue;
            // Any status other than success drops the connection and its clients.
            if (IceProcessMessages(polled[k], nullptr, nullptr) != IceProcessMessagesSuccess)
                dropConnection(*this, polled[k]);
        }
        // A connection accepted here is first polled on the next loop.
        for (int i = 0; i < listenerCount; ++i) {
            if (!(fds[static_cast<std::size_t>(i)].revents & POLLIN)) continue;
            IceAcceptStatus status;
            if (IceConn connection = IceAcceptConnection(listeners[i], &status);
                connection && status == IceAcceptSuccess)
                connections.push_back(connection);
        }
    }
    // On stop, every remaining connection is dropped; the copy survives dropConnection's erasing.
    for (IceConn connection : std::vector<IceConn>(connections)) dropConnection(*this, connection);
}

XsmpSessionManager::XsmpSessionManager() : server_(std::make_unique<Server>()) {}

XsmpSessionManager::~XsmpSessionManager() {
    // The thread must be joined before the listeners it polls are freed; after a failed start
    // there is no thread to join.
    server_->stop.store(true);
    if (thread_.joinable()) thread_.join();
    if (server_->listeners) IceFreeListenObjs(server_->listenerCount, server_->listeners);
}

bool XsmpSessionManager::start() {
    char message[256] = {};
    // SMlib writes its error text into message, at most sizeof message bytes.
    if (!SmsInitialize("HushNowTests", "1.0", newClient, server_.get(), anyLocalHost, sizeof message, message)) {
        error_ = std::string("SmsInitialize: ") + message;
        return false;
    }
    if (!IceListenForConnections(&server_->listenerCount, &server_->listeners, sizeof message, message)) {
        error_ = std::string("IceListenForConnections: ") + message;
        return false;
    }
    for (int i = 0; i < server_->listenerCount; ++i) {
        IceSetHostBasedAuthProc(server_->listeners[i], anyLocalHost);
        char* where = IceGetListenConnectionString(server_->listeners[i]);
        // Only the first "local/" listener's address is kept; a test needs it to connect.
        if (where && std::strncmp(where, "local/", 6) == 0 && address_.isEmpty()) address_ = QString::fromLatin1(where);
        std::free(where);
    }
    if (address_.isEmpty()) {
        error_ = "no local ICE socket";
        return false;
    }
    // The thread starts only after every step above has succeeded.
    thread_ = std::thread([this] { server_->serve(); });
    return true;
}

// This only raises the flag; the serving thread sends the save requests within about one poll
// interval.
void XsmpSessionManager::endSession() { server_->endRequested.store(true); }
int XsmpSessionManager::registeredClients() const { return server_->registered.load(); }
int XsmpSessionManager::savedClients() const { return server_->saved.load(); }
int XsmpSessionManager::dyingClients() const { return server_->dying.load(); }

}  // namespace hushnow::test
