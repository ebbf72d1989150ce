#pragma once

#include <QMetaType>

#include <string>
#include <utility>

namespace hushnow {

// What the monitor is doing: not listening, listening, refused the
// microphone, failed to start (or to keep running) for a stated reason, or
// waiting for the sound server to come back after it went away.
class MonitorStatus {
public:
    enum class Kind { stopped, running, permissionDenied, failed, serverRestarting };

    MonitorStatus() = default;  // stopped

    static MonitorStatus stopped() { return MonitorStatus(Kind::stopped, {}); }
    // A notice: listening, but not to the input the user chose (it is not
    // connected), in words that say so.
    static MonitorStatus running(std::string notice = {}) { return MonitorStatus(Kind::running, std::move(notice)); }
    static MonitorStatus permissionDenied() { return MonitorStatus(Kind::permissionDenied, {}); }
    static MonitorStatus failed(std::string message) { return MonitorStatus(Kind::failed, std::move(message)); }
    static MonitorStatus serverRestarting() { return MonitorStatus(Kind::serverRestarting, {}); }

    Kind kind() const { return kind_; }
    bool isRunning() const { return kind_ == Kind::running; }
    // Why it failed, or what listening stands in for; empty otherwise.
    const std::string& message() const { return message_; }

    // Equal kinds and equal messages.
    friend bool operator==(const MonitorStatus&, const MonitorStatus&) = default;

private:
    MonitorStatus(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_ = Kind::stopped;
    std::string message_;
};

// The status as the CPU log line writes it: "stopped", "running",
// "permission-denied", "failed(<message>)" or "server-restarting".
std::string logText(const MonitorStatus& status);

}  // namespace hushnow

Q_DECLARE_METATYPE(hushnow::MonitorStatus)
