#include "app/platform/PulseDeviceWatcher.h"

#include "app/platform/MainThreadRelay.h"
#include "app/platform/PulseConnection.h"
#include "app/platform/PulseDeviceId.h"

#include <pulse/pulseaudio.h>

#include <utility>
#include <vector>

namespace hushnow {
namespace {

// How long to wait before trying a server that was not there again.
constexpr pa_usec_t retryInterval = 1'000'000;

std::optional<std::string> present(const char* text) {
    if (!text || !*text) return std::nullopt;
    return std::string(text);
}

}  // namespace

// Everything below runs on the main loop's thread, except start() and the
// destructor, which run on the main thread while that thread is not running
// or with its lock held.
struct PulseDeviceWatcher::Loop {
    std::string server;
    Handlers handlers;
    MainThreadRelay relay;
    pa_threaded_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    pa_time_event* retry = nullptr;

    // One round of questions: the three answers are gathered, then handed over whole.
    int pending = 0;
    bool askAgain = false;
    std::vector<WatchedAudioDevice> sources;
    std::vector<WatchedAudioDevice> sinks;
    WatchedAudioDevices answer;
    std::optional<std::string> lastFailure;

    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(mainloop); }

    void connect() {
        pending = 0;
        askAgain = false;
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "HushNow");
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "hushnow");
        context = pa_context_new_with_proplist(api(), "HushNow device watch", properties);
        pa_proplist_free(properties);
        if (!context) return fail(PA_ERR_INTERNAL);
        pa_context_set_state_callback(context, &Loop::stateChanged, this);
        pa_context_set_subscribe_callback(context, &Loop::serverEvent, this);
        // Never start a server of our own: a missing one is reported, and tried again.
        if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            fail(pa_context_errno(context));
    }

    void dropContext() {
        if (!context) return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    // Reports why there is no server and tries again a little later (the
    // context is not dropped here, since this may run inside its callback).
    void fail(int code) {
        std::string reason = PulseConnection::errorText(code != 0 ? code : PA_ERR_UNKNOWN);
        if (reason != lastFailure) {
            lastFailure = reason;
            relay.post([this, reason] {
                if (handlers.failed) handlers.failed(reason);
            });
        }
        timeval when{};
        pa_timeval_add(pa_gettimeofday(&when), retryInterval);
        if (retry)
            api()->time_restart(retry, &when);
        else
            retry = api()->time_new(api(), &when, &Loop::retryNow, this);
    }

    static void retryNow(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
        auto* self = static_cast<Loop*>(userdata);
        self->api()->time_restart(self->retry, nullptr);  // disarmed until the next failure
        self->dropContext();
        self->connect();
    }

    static void stateChanged(pa_context* context, void* userdata) {
        auto* self = static_cast<Loop*>(userdata);
        switch (pa_context_get_state(context)) {
            case PA_CONTEXT_READY: {
                self->lastFailure.reset();
                const auto mask = static_cast<pa_subscription_mask_t>(
                    PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
                if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr))
                    pa_operation_unref(operation);
                self->ask();
                break;
            }
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                self->fail(pa_context_errno(context));
                break;
            default:
                break;
        }
    }

    static void serverEvent(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* userdata) {
        // Whatever changed, the whole picture is asked for again: a burst of
        // events while a round is out makes one more round, not one per event.
        static_cast<Loop*>(userdata)->ask();
    }

    void ask() {
        if (pending > 0) {
            askAgain = true;
            return;
        }
        sources.clear();
        sinks.clear();
        answer = {};
        pending = 3;
        for (pa_operation* operation : {pa_context_get_server_info(context, &Loop::serverInfo, this),
                                        pa_context_get_source_info_list(context, &Loop::sourceInfo, this),
                                        pa_context_get_sink_info_list(context, &Loop::sinkInfo, this)}) {
            if (operation)
                pa_operation_unref(operation);
            else
                --pending;  // the context is failing; its state callback reports it
        }
    }

    void answered() {
        if (--pending > 0) return;
        if (askAgain) {
            askAgain = false;
            ask();
            return;
        }
        answer.devices = std::move(sources);
        answer.devices.insert(answer.devices.end(), std::make_move_iterator(sinks.begin()),
                              std::make_move_iterator(sinks.end()));
        relay.post([this, list = std::move(answer)]() mutable {
            if (handlers.listed) handlers.listed(std::move(list));
        });
        answer = {};
        sources.clear();
        sinks.clear();
    }

    static void serverInfo(pa_context*, const pa_server_info* info, void* userdata) {
        auto* self = static_cast<Loop*>(userdata);
        if (info) {
            self->answer.defaultInputUid = present(info->default_source_name);
            self->answer.defaultOutputUid = present(info->default_sink_name);
        }
        self->answered();
    }

    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
        auto* self = static_cast<Loop*>(userdata);
        if (eol != 0) return self->answered();
        if (!info) return;
        WatchedAudioDevice device;
        device.record.id = PulseDeviceId::forSource(info->index);
        device.record.uid = present(info->name);
        device.record.name = present(info->description);
        device.record.inputChannels = info->sample_spec.channels;
        if (info->monitor_of_sink != PA_INVALID_INDEX) device.monitorOf = present(info->monitor_of_sink_name);
        if (pa_cvolume_valid(&info->volume))
            device.inputVolume = static_cast<double>(pa_cvolume_avg(&info->volume)) / PA_VOLUME_NORM;
        self->sources.push_back(std::move(device));
    }

    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        auto* self = static_cast<Loop*>(userdata);
        if (eol != 0) return self->answered();
        if (!info) return;
        WatchedAudioDevice device;
        device.record.id = PulseDeviceId::forSink(info->index);
        device.record.uid = present(info->name);
        device.record.name = present(info->description);
        device.record.outputChannels = info->sample_spec.channels;
        self->sinks.push_back(std::move(device));
    }
};

PulseDeviceWatcher::PulseDeviceWatcher(std::string server) : server_(std::move(server)) {}

PulseDeviceWatcher::~PulseDeviceWatcher() {
    if (!loop_ || !loop_->mainloop) return;
    // With the loop's thread stopped nothing else touches the context or the timer.
    pa_threaded_mainloop_stop(loop_->mainloop);
    loop_->dropContext();
    if (loop_->retry) loop_->api()->time_free(loop_->retry);
    pa_threaded_mainloop_free(loop_->mainloop);
}

void PulseDeviceWatcher::start(Handlers handlers) {
    if (loop_) return;
    loop_ = std::make_unique<Loop>();
    loop_->server = server_;
    loop_->handlers = std::move(handlers);
    loop_->mainloop = pa_threaded_mainloop_new();
    if (!loop_->mainloop) {
        loop_->relay.post([loop = loop_.get()] {
            if (loop->handlers.failed) loop->handlers.failed(PulseConnection::errorText(PA_ERR_INTERNAL));
        });
        return;
    }
    pa_threaded_mainloop_set_name(loop_->mainloop, "hushnow-devices");
    // Connecting only starts the conversation; the answers come on the loop's thread.
    loop_->connect();
    if (pa_threaded_mainloop_start(loop_->mainloop) < 0) {
        loop_->dropContext();
        pa_threaded_mainloop_free(loop_->mainloop);
        loop_->mainloop = nullptr;
        loop_->relay.post([loop = loop_.get()] {
            if (loop->handlers.failed) loop->handlers.failed(PulseConnection::errorText(PA_ERR_INTERNAL));
        });
    }
}

}  // namespace hushnow
