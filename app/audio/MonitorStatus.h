#pragma once

#include <QMetaType>

#include <string>
#include <utility>

namespace hushnow {

// What the monitor is doing: not listening, listening, refused the
// microphone, failed to start (or to keep running) for a stated reason,
// waiting for the sound server to come back after it went away, or still
// meaning to listen while nothing can be heard (no input connected, or a
// server that stopped sending sound), in words that say which.
class MonitorStatus {
public:
    enum class Kind { stopped, running, permissionDenied, failed, serverRestarting, interrupted };

    MonitorStatus() = default;  // stopped

    static MonitorStatus stopped() { return MonitorStatus(Kind::stopped, {}); }
    // A notice: listening, but not to the input the user chose (it is not
    // connected), in words that say so.
    static MonitorStatus running(std::string notice = {}) { return MonitorStatus(Kind::running, std::move(notice)); }
    static MonitorStatus permissionDenied() { return MonitorStatus(Kind::permissionDenied, {}); }
    static MonitorStatus failed(std::string message) { return MonitorStatus(Kind::failed, std::move(message)); }
    static MonitorStatus serverRestarting() { return MonitorStatus(Kind::serverRestarting, {}); }
    static MonitorStatus interrupted(std::string message) {
        return MonitorStatus(Kind::interrupted, std::move(message));
    }

    Kind kind() const { return kind_; }
    bool isRunning() const { return kind_ == Kind::running; }
    // Why it failed or is interrupted, or what listening stands in for; empty otherwise.
    const std::string& message() const { return message_; }

    // Equal kinds and equal messages.
    friend bool operator==(const MonitorStatus&, const MonitorStatus&) = default;

private:
    MonitorStatus(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_ = Kind::stopped;
    std::string message_;
};

// The status as the CPU log line writes it: "stopped", "running",
// "permission-denied", "failed(<message>)", "server-restarting" or
// "interrupted(<message>)".
std::string logText(const MonitorStatus& status);

}  // namespace hushnow

Q_DECLARE_METATYPE(hushnow::MonitorStatus)
