/*
 * Drives a private PulseAudio or PipeWire server for one test through a shell script and the pactl
 * command line. Each call builds a shell command, quoting the script path, the folder and the
 * server address, then runs it with std::system or reads its output through popen. The constructor
 * only picks the folder and the script. start, stop and pid run the script with a verb and the
 * folder, and the destructor calls stop. sourceIndex, the two onlyClient checks and moduleIndex
 * all read listShort, which splits `pactl list short` rows at tabs; they look rows up by the name
 * in the second column.
 */
#include "tests/support/PulseTestServer.h"

#include "app/platform/PulseDeviceService.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <string>

namespace hushnow::test {
namespace {

// Wraps text in single quotes, inside which the shell expands nothing. A quote inside the text
// becomes '\'' (close, escaped quote, reopen), so O'x becomes 'O'\''x'.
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

// std::system returns a wait status, not the exit code. WEXITSTATUS is read only when the child
// exited normally, and a command ended by a signal gives -1.
int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

PulseTestServer::PulseTestServer(const std::string& name, Daemon daemon)
    : folder_(std::string(HUSHNOW_PULSE_TEST_DIR) + "/" + name),
      script_(daemon == Daemon::pipewire ? HUSHNOW_PIPEWIRE_DAEMON_SCRIPT : HUSHNOW_PULSE_DAEMON_SCRIPT) {}

PulseTestServer::~PulseTestServer() { stop(); }

// The script's standard output is dropped, and only exit status 0 counts as started.
bool PulseTestServer::start() { return run(quoted(script_) + " start " + quoted(folder_) + " >/dev/null") == 0; }

void PulseTestServer::stop() { run(quoted(script_) + " stop " + quoted(folder_)); }

int PulseTestServer::pid() const {
    // The id is read from the script's standard output, and its standard error is dropped. Empty
    // output, or output that does not begin with an integer, gives 0.
    FILE* pipe = ::popen((quoted(script_) + " pid " + quoted(folder_) + " 2>/dev/null").c_str(), "r");
    if (!pipe) return 0;
    int pid = 0;
    if (std::fscanf(pipe, "%d", &pid) != 1) pid = 0;
    ::pclose(pipe);
    return pid;
}

std::string PulseTestServer::address() const { return "unix:" + folder_ + "/runtime/pulse/native"; }

int PulseTestServer::pactl(const std::string& arguments) const {
    // The arguments go in unquoted, so callers write them as shell words; only the address is
    // quoted. Both output streams are dropped, leaving just the status.
    return run("PULSE_SERVER=" + quoted(address()) + " pactl " + arguments + " >/dev/null 2>&1");
}

std::vector<std::vector<std::string>> PulseTestServer::listShort(const std::string& what) const {
    std::vector<std::vector<std::string>> lines;
    FILE* pipe =
        ::popen(("PULSE_SERVER=" + quoted(address()) + " pactl list short " + what + " 2>/dev/null").c_str(), "r");
    if (!pipe) return lines;
    // fgets reads at most 1023 characters at a time, and each piece it returns is handled as one
    // row.
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::vector<std::string> fields;
        std::string::size_type start = 0;
        // Splits at each tab, and the text after the last tab is pushed after the loop. A line
        // with no tab is one field, and a trailing tab gives an empty last field. For example,
        // "3\troom\tx" gives {"3", "room", "x"}.
        for (std::string::size_type tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        lines.push_back(std::move(fields));
    }
    ::pclose(pipe);
    return lines;
}

std::string PulseTestServer::sourceIndex(const std::string& name) const {
    for (const auto& fields : listShort("sources"))
        if (fields.size() > 1 && fields[1] == name) return fields[0];
    return {};
}

bool PulseTestServer::onlyClientRecordsFrom(const std::string& name) const {
    // With no such source the index is empty, so fromIt stays false and the check fails whatever
    // is recording.
    const std::string index = sourceIndex(name);
    int recording = 0;
    bool fromIt = false;
    // Columns: index, source, client ("-" for a module's own), driver, format.
    for (const auto& fields : listShort("source-outputs")) {
        if (fields.size() < 3 || fields[2] == "-") continue;
        ++recording;
        // Overwritten on every client row, but it only counts when recording ends at 1, when it
        // describes that single row.
        fromIt = !index.empty() && fields[1] == index;
    }
    return recording == 1 && fromIt;
}

bool PulseTestServer::onlyClientPlaysTo(const std::string& name) const {
    std::string index;
    // Unlike sourceIndex, this keeps the last matching sink rather than the first.
    for (const auto& fields : listShort("sinks"))
        if (fields.size() > 1 && fields[1] == name) index = fields[0];
    int playing = 0;
    bool toIt = false;
    // Columns: index, sink, client ("-" for a module's own), driver, format.
    for (const auto& fields : listShort("sink-inputs")) {
        if (fields.size() < 3 || fields[2] == "-") continue;
        ++playing;
        toIt = !index.empty() && fields[1] == index;
    }
    return playing == 1 && toIt;
}

std::string PulseTestServer::moduleIndex(const std::string& module, const std::string& argument) const {
    // Columns: index, name, arguments.
    for (const auto& fields : listShort("modules"))
        if (fields.size() > 2 && fields[1] == module && fields[2].find(argument) != std::string::npos) return fields[0];
    return {};
}

// Only whether the variable is set; an empty value also counts as configured.
bool SharedPulseServer::isConfigured() { return std::getenv("PULSE_SERVER") != nullptr; }

// No address is given, so pactl uses whatever server the inherited environment names.
int SharedPulseServer::pactl(const std::string& arguments) { return run("pactl " + arguments + " >/dev/null 2>&1"); }

std::uint32_t pulseDeviceId(const std::string& uid, const std::string& server) {
    // Searches the device service's list for the uid, returning 0 also when the list is empty.
    PulseDeviceService service(server);
    for (const AudioDeviceRecord& record : service.devices())
        if (record.uid == uid) return record.id;
    return 0;
}

}  // namespace hushnow::test
