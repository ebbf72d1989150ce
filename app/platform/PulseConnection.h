#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The sound server library's handles, opaque here: its header is included
// only by the backend's sources.
struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;
struct pa_stream;

namespace hushnow {

// One connection to the PulseAudio server (or PipeWire's PulseAudio
// service): a threaded main loop and a context on it. The loop's thread runs
// every callback of the connection and its streams, holding the loop lock.
//
// Made, connected, waited on and destroyed on the main thread. Every wait for
// the server gives up after `timeout`, so an unresponsive server never hangs
// the caller; errors come back as the server library's own text.
class PulseConnection {
public:
    static constexpr std::chrono::milliseconds timeout{3000};

    // Called once, on the loop thread with the lock held, when a connection
    // that was up fails; the text is the server library's reason.
    using LostHandler = std::function<void(const std::string& reason)>;

    // server: a PulseAudio server address; empty for the usual lookup
    // ($PULSE_SERVER, then the runtime folder).
    PulseConnection(std::string clientName, std::string server, LostHandler lost = {});
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Starts the loop and waits for the server. The error text on failure;
    // a failed connection stays failed (make a new one to try again).
    std::optional<std::string> connect();
    // Keeps `slot` connected (main thread): a ready connection stays; a
    // failed one stays failed, so once `closeStreams` has run under its lock
    // it is dropped and a new one made. The error text when that fails.
    static std::optional<std::string> ensure(std::unique_ptr<PulseConnection>& slot, const std::string& clientName,
                                             const std::string& server, const std::function<void()>& closeStreams,
                                             const LostHandler& lost);
    // Up and not failed since; safe from any thread.
    bool isReady() const { return ready_.load(std::memory_order_acquire); }

    pa_context* context() const { return context_; }
    pa_threaded_mainloop* mainloop() const { return mainloop_; }

    // Holds the loop lock for a scope (main thread).
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* mainloop_;
    };

    // With the lock held: sleeps until done() holds, the connection fails or
    // the timeout passes. 0 when done, otherwise a PA_ERR_* code.
    int wait(const std::function<bool()>& done);
    // With the lock held: waits for an operation to finish (cancelling it on
    // timeout) and drops the reference. 0 when it finished.
    int waitFor(pa_operation* operation);
    // The current error of the context (lock held).
    int errorCode() const;
    // Wakes a wait(); for callbacks that completed something.
    void signal() const;

    static std::string errorText(int code);

private:
    static void stateChanged(pa_context* context, void* self);

    std::string clientName_;
    std::string server_;
    LostHandler lost_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    bool started_ = false;
    std::atomic<bool> ready_{false};
};

}  // namespace hushnow
