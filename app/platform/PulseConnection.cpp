/*
 * Wraps a threaded PulseAudio main loop and one context on it, connecting synchronously from the
 * main thread. connect() builds the loop and context, starts the loop thread, then sleeps in
 * wait() under the loop lock until the context is ready, has died or the deadline timer fires.
 * stateChanged, run on the loop thread, keeps the atomic ready flag in step with the context,
 * calls the lost handler only when a ready context dies, and signals the loop so any sleeping
 * wait() rechecks. waitFor() builds on wait() for single operations, and ensure() replaces a slot
 * whose connection is no longer ready.
 */
#include "app/platform/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <utility>

namespace hushnow {

// The loop's thread holds this same lock while it runs callbacks, so state read or changed inside
// the scope cannot shift underneath the caller.
PulseConnection::Lock::Lock(const PulseConnection& connection) : mainloop_(connection.mainloop_) {
    pa_threaded_mainloop_lock(mainloop_);
}

PulseConnection::Lock::~Lock() { pa_threaded_mainloop_unlock(mainloop_); }

// Wakes every thread sleeping in pa_threaded_mainloop_wait; the 0 means the signalling callback
// does not wait for the woken thread to accept.
void PulseConnection::signal() const { pa_threaded_mainloop_signal(mainloop_, 0); }
namespace {

// Lives on wait()'s stack: the timer callback sets the flag on the loop thread and wait() reads it
// under the lock.
struct Deadline {
    bool passed = false;
    pa_threaded_mainloop* mainloop = nullptr;
};

// Runs on the loop thread with the lock held; it only marks the deadline and wakes the waiter,
// which decides what to do.
void deadlinePassed(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    auto* deadline = static_cast<Deadline*>(userdata);
    deadline->passed = true;
    pa_threaded_mainloop_signal(deadline->mainloop, 0);
}

// Both states are final for a context, so a wait on a dead context can never succeed.
bool isDead(pa_context_state_t state) { return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED; }

}  // namespace

PulseConnection::PulseConnection(std::string clientName, std::string server, LostHandler lost)
    : clientName_(std::move(clientName)), server_(std::move(server)), lost_(std::move(lost)) {}

// If the thread never started, nothing else can touch the context, so it is torn down without the
// lock. The state callback is cleared before disconnecting so stateChanged cannot run against an
// object being destroyed or fire the lost handler.
PulseConnection::~PulseConnection() {
    if (!mainloop_) return;
    if (started_) pa_threaded_mainloop_lock(mainloop_);
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (started_) {
        pa_threaded_mainloop_unlock(mainloop_);
        pa_threaded_mainloop_stop(mainloop_);
    }
    pa_threaded_mainloop_free(mainloop_);
}

std::optional<std::string> PulseConnection::ensure(std::unique_ptr<PulseConnection>& slot,
                                                   const std::string& clientName, const std::string& server,
                                                   const std::function<void()>& closeStreams, const LostHandler& lost) {
    // A ready connection is kept as is. A failed one has its streams closed under its own lock
    // first, so they are gone before reset() destroys the context they belong to.
    if (slot && slot->isReady()) return std::nullopt;
    if (slot) {
        Lock lock(*slot);
        closeStreams();
    }
    slot.reset();
    auto connection = std::make_unique<PulseConnection>(clientName, server, lost);
    // On failure the slot stays empty (it was reset above) and the half-made connection is
    // destroyed here; the next call tries again from scratch.
    if (auto error = connection->connect()) return error;
    slot = std::move(connection);
    return std::nullopt;
}

std::optional<std::string> PulseConnection::connect() {
    // A second call succeeds only if the connection is still ready; a failed one reports a bad
    // state, since it cannot be revived.
    if (mainloop_) return isReady() ? std::nullopt : std::optional<std::string>(errorText(PA_ERR_BADSTATE));

    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_) return errorText(PA_ERR_INTERNAL);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "HushNow");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "hushnow");
    // The context keeps its own copy of the property list, so the list is freed right after.
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop_), clientName_.c_str(), properties);
    pa_proplist_free(properties);
    if (!context_) return errorText(PA_ERR_INTERNAL);
    // Registered before connecting so that no state change is missed.
    pa_context_set_state_callback(context_, &PulseConnection::stateChanged, this);

    // Never start a server of our own: a missing server is an error to report.
    if (pa_context_connect(context_, server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return errorText(pa_context_errno(context_));
    // Until the thread starts no callback can run, which is why nothing above takes the lock.
    if (pa_threaded_mainloop_start(mainloop_) < 0) return errorText(PA_ERR_INTERNAL);
    started_ = true;

    Lock lock(*this);
    // The lock taken just above is required by wait(); stateChanged signals on each state change
    // to wake it.
    const int error = wait([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; });
    if (error != 0) return errorText(error);
    return std::nullopt;
}

// A condition that already holds returns 0 without arming a timer. The deadline is the library's
// real-time clock plus the timeout in microseconds: 3000 ms becomes 3,000,000 µs. In the loop,
// done() is checked before death and the deadline, so a condition met just as the timer fires
// still counts as success. Each pa_threaded_mainloop_wait drops the lock while sleeping and
// retakes it, and any wake-up simply rechecks all three.
int PulseConnection::wait(const std::function<bool()>& done) {
    if (done()) return 0;
    if (!context_ || isDead(pa_context_get_state(context_))) return errorCode();

    Deadline deadline{false, mainloop_};
    pa_time_event* timer = pa_context_rttime_new(
        context_, pa_rtclock_now() + std::chrono::duration_cast<std::chrono::microseconds>(timeout).count(),
        &deadlinePassed, &deadline);
    int result = 0;
    for (;;) {
        if (done()) break;
        if (isDead(pa_context_get_state(context_))) {
            result = errorCode();
            break;
        }
        if (deadline.passed) {
            result = PA_ERR_TIMEOUT;
            break;
        }
        pa_threaded_mainloop_wait(mainloop_);
    }
    // The timer is freed before returning because its callback points at the stack-held deadline.
    if (timer) pa_threaded_mainloop_get_api(mainloop_)->time_free(timer);
    return result;
}

// A null operation means the library refused to start it; the context's error says why.
int PulseConnection::waitFor(pa_operation* operation) {
    if (!operation) return errorCode();
    // If the operation is still running, the wait timed out or the context died, so it is
    // cancelled. If the library cancelled it itself, done() was satisfied and returned 0, so the
    // context's error is reported instead of success.
    int result = wait([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    // A cancelled operation never calls back, so its callback's data may go.
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    else if (pa_operation_get_state(operation) == PA_OPERATION_CANCELLED && result == 0)
        result = errorCode();
    pa_operation_unref(operation);
    return result;
}

// Without a context the connection counts as refused. An errno of 0 is mapped to a generic error
// so that a failure path never returns 0, which callers read as success.
int PulseConnection::errorCode() const {
    const int code = context_ ? pa_context_errno(context_) : PA_ERR_CONNECTIONREFUSED;
    return code != 0 ? code : PA_ERR_UNKNOWN;
}

// Falls back to fixed text when the library has none for the code.
std::string PulseConnection::errorText(int code) {
    const char* text = pa_strerror(code);
    return text ? text : "Unknown error code";
}

// Runs on the loop thread with the lock held. READY publishes the flag with release order for
// isReady() on other threads. The exchange makes the lost handler fire only for a connection that
// had been ready: a connect() that fails at start-up reports through its return value instead.
// Every state change signals, so a wait() sleeping on this context rechecks.
void PulseConnection::stateChanged(pa_context* context, void* userdata) {
    auto* self = static_cast<PulseConnection*>(userdata);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        self->ready_.store(true, std::memory_order_release);
    } else if (isDead(state)) {
        const bool wasReady = self->ready_.exchange(false, std::memory_order_acq_rel);
        if (wasReady && self->lost_) self->lost_(errorText(pa_context_errno(context)));
    }
    pa_threaded_mainloop_signal(self->mainloop_, 0);
}

}  // namespace hushnow
