/*
 * Turns a monitor status into the short word the log line writes, adding the message in
 * parentheses for the failed and interrupted kinds.
 */
#include "app/audio/MonitorStatus.h"

namespace hushnow {

std::string logText(const MonitorStatus& status) {
    switch (status.kind()) {
        case MonitorStatus::Kind::stopped:
            return "stopped";
        case MonitorStatus::Kind::running:
            return "running";
        case MonitorStatus::Kind::permissionDenied:
            return "permission-denied";
        case MonitorStatus::Kind::failed:
            return "failed(" + status.message() + ")";
        case MonitorStatus::Kind::serverRestarting:
            return "server-restarting";
        case MonitorStatus::Kind::interrupted:
            return "interrupted(" + status.message() + ")";
    }
    // Reached only for a kind outside the six listed, which then logs as stopped.
    return "stopped";
}

}  // namespace hushnow
