#pragma once

#include <QString>

#include <optional>

namespace hushnow {

class AudioMonitor;

// `hushnow --calibrate-machine DB_SPL`: calibration belongs to the room's
// microphone, not to one account. Run by an administrator while the room
// holds a steady sound that a reference meter reads as DB_SPL, it listens for
// a few seconds and writes the offset into the machine's managed.json, so
// every account reads the room in dB SPL and none can change it.
namespace MachineCalibration {

inline constexpr double lowestReferenceDb = 30;
inline constexpr double highestReferenceDb = 130;
inline constexpr int listenMs = 5000;

// The managed file it writes: HushNow/managed.json in the first folder of
// $XDG_CONFIG_DIRS (/etc/xdg by default).
QString managedFile();

// Sets the calibration's keys in `file` and keeps every other key there. A
// file that is not a JSON object is not overwritten. Nothing on success,
// otherwise why not, in one line.
std::optional<QString> writeManaged(const QString& file, double offsetDb);

// Listens through `monitor` for listenMs and returns the energy mean of the
// detector level (dBFS), or why it could not. Needs a running event loop's
// thread (it runs one itself).
struct Measurement {
    std::optional<double> levelDb;
    QString error;
};
Measurement measure(AudioMonitor& monitor, int ms = listenMs);

// The whole command: measure with the system's microphone, write, report on
// stdout or stderr. The process's exit code.
int run(double referenceDb);

}  // namespace MachineCalibration
}  // namespace hushnow
