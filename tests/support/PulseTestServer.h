#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hushnow::test {

// A private PulseAudio server for one test, in a folder of its own under
// the build folder (tests/support/pulse-daemon makes it: the sinks "room"
// and "speakers", the virtual microphone "classmic"), or PipeWire with its
// PulseAudio service (tests/support/pipewire-daemon: the sinks "room" and
// "speakers" only). Stopped when the object goes.
class PulseTestServer {
public:
    enum class Daemon { pulseaudio, pipewire };

    explicit PulseTestServer(const std::string& name, Daemon daemon = Daemon::pulseaudio);
    ~PulseTestServer();
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    // Starts the server, or on PipeWire whatever of it is not running
    // (pipewire-pulse alone after it was killed).
    bool start();
    void stop();
    // The process id of the server the engines talk to (pulseaudio, or
    // pipewire-pulse), 0 when it is not running.
    int pid() const;
    // Its address, for the engines' server argument.
    std::string address() const;
    // Runs pactl against it; pactl's exit status.
    int pactl(const std::string& arguments) const;
    // What `pactl list short <what>` prints, line by line, each split at its tabs.
    std::vector<std::vector<std::string>> listShort(const std::string& what) const;
    // The index the server gives the source called `name`; empty when there is none.
    std::string sourceIndex(const std::string& name) const;
    // Whether exactly one client (not a module) records, and from the source called `name`.
    bool onlyClientRecordsFrom(const std::string& name) const;
    // Whether exactly one client plays, and to the sink called `name`.
    bool onlyClientPlaysTo(const std::string& name) const;
    // The index of the first loaded module called `module` whose arguments
    // contain `argument`; empty when there is none.
    std::string moduleIndex(const std::string& module, const std::string& argument) const;

private:
    std::string folder_;
    std::string script_;
};

// The shared server's address and the like come from the environment that
// CTest gives the tests on it (PULSE_SERVER).
struct SharedPulseServer {
    static bool isConfigured();
    static int pactl(const std::string& arguments);
};

// The id the device service gives the device with this uid on the server
// (empty: the shared one); 0 when there is none.
std::uint32_t pulseDeviceId(const std::string& uid, const std::string& server = {});

}  // namespace hushnow::test
