#pragma once

namespace hushnow {

// The state of HushNow's registration as a program started at login.
// requiresApproval exists for callers that list every state; our autostart
// entry needs nobody's approval, so LaunchAtLogin never reports it.
enum class LoginItemStatus {
    notRegistered,
    enabled,
    requiresApproval,
    notFound,
    unknown,
};

}  // namespace hushnow
