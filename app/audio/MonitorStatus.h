#pragma once

#include <QMetaType>

#include <string>
#include <utility>

namespace hushnow {

// What the monitor is doing: not listening, listening, refused the
// microphone, or failed to start (or to keep running) for a stated reason.
class MonitorStatus {
public:
    enum class Kind { stopped, running, permissionDenied, failed };

    MonitorStatus() = default;  // stopped

    static MonitorStatus stopped() { return MonitorStatus(Kind::stopped, {}); }
    static MonitorStatus running() { return MonitorStatus(Kind::running, {}); }
    static MonitorStatus permissionDenied() { return MonitorStatus(Kind::permissionDenied, {}); }
    static MonitorStatus failed(std::string message) { return MonitorStatus(Kind::failed, std::move(message)); }

    Kind kind() const { return kind_; }
    bool isRunning() const { return kind_ == Kind::running; }
    // Why it failed; empty for every other kind.
    const std::string& message() const { return message_; }

    // Equal kinds, and for failed equal messages.
    friend bool operator==(const MonitorStatus&, const MonitorStatus&) = default;

private:
    MonitorStatus(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_ = Kind::stopped;
    std::string message_;
};

// The status as the CPU log line writes it: "stopped", "running",
// "permission-denied" or "failed(<message>)".
std::string logText(const MonitorStatus& status);

}  // namespace hushnow

Q_DECLARE_METATYPE(hushnow::MonitorStatus)
