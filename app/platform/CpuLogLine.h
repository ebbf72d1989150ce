#pragma once

#include <optional>
#include <string>

namespace hushnow {

// The once-a-second diagnostics line of --logcpu: the process's CPU load and
// the state of the audio path. Absent values stand for an application object
// that is already gone; the defaults give the line such a shell writes.
struct CpuLogLine {
    double cpuPercent = 0;              // ProcessLoad::cpuPercent()
    std::optional<std::string> tab;     // raw value of the selected tab; "none" when absent
    bool windowVisible = false;         // the main window exists and is visible on screen
    std::optional<std::string> status;  // the monitor's status as "stopped", "running",
                                        // "permission-denied" or "failed(<message>)"; "nil" when absent
    int bufferFrames = 0;               // the monitor's last buffer size
    int callbacksPerSecond = 0;         // the monitor's capture callbacks per second
    int channels = 0;                   // input channels while the engine runs, else 0

    // "cpu 12.3%  tab=home  window=visible  status=running  buffer=512  callbacks/s=94  channels=2"
    std::string text() const;
};

}  // namespace hushnow
