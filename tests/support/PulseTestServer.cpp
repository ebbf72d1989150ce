#include "tests/support/PulseTestServer.h"

#include "app/platform/PulseDeviceService.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <string>

namespace hushnow::test {
namespace {

const std::string script = HUSHNOW_PULSE_DAEMON_SCRIPT;

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

PulseTestServer::PulseTestServer(const std::string& name) : folder_(std::string(HUSHNOW_PULSE_TEST_DIR) + "/" + name) {}

PulseTestServer::~PulseTestServer() { stop(); }

bool PulseTestServer::start() { return run(quoted(script) + " start " + quoted(folder_) + " >/dev/null") == 0; }

void PulseTestServer::stop() { run(quoted(script) + " stop " + quoted(folder_)); }

int PulseTestServer::pid() const {
    std::ifstream file(folder_ + "/runtime/pulse/pid");
    int pid = 0;
    file >> pid;
    return pid;
}

std::string PulseTestServer::address() const { return "unix:" + folder_ + "/runtime/pulse/native"; }

int PulseTestServer::pactl(const std::string& arguments) const {
    return run("PULSE_SERVER=" + quoted(address()) + " pactl " + arguments + " >/dev/null 2>&1");
}

bool SharedPulseServer::isConfigured() { return std::getenv("PULSE_SERVER") != nullptr; }

int SharedPulseServer::pactl(const std::string& arguments) { return run("pactl " + arguments + " >/dev/null 2>&1"); }

std::uint32_t pulseDeviceId(const std::string& uid, const std::string& server) {
    PulseDeviceService service(server);
    for (const AudioDeviceRecord& record : service.devices())
        if (record.uid == uid) return record.id;
    return 0;
}

}  // namespace hushnow::test
