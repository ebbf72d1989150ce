#pragma once

#include "app/audio/AudioInputDevice.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace hushnow {

// One entry of a device picker: its title and the value the picker stands
// for ("" and "default" for the fixed entries, else a device's uid).
struct DeviceChoice {
    QString title;
    QString value;
    // A stored device that is not connected now: shown so the stored choice
    // stays visible, never written back.
    bool isPlaceholder = false;

    bool operator==(const DeviceChoice&) const = default;
};

class DeviceWatch;

// The entries of the Input and Output pickers from the devices the server
// lists and the stored choice. A device that went away keeps the name it was
// last listed with in its placeholder.
class DeviceChoices {
public:
    explicit DeviceChoices(const DeviceWatch& devices) : devices_(devices) {}

    static constexpr const char* defaultOutputValue = "default";

    // "Name  (2 ch)".
    static QString title(const AudioInputDevice& device);
    // "Name (not connected)", with the uid when the name was never seen.
    QString placeholderTitle(const QString& uid) const;

    // "System default", then every input, then the stored one if it is
    // missing. An output's monitor is titled "Monitor of" and that output's
    // name, so it reads as what it records rather than as a microphone.
    std::vector<DeviceChoice> inputs(const std::optional<QString>& stored) const;
    // "None, measure only", "System default", every output, then the stored
    // one if it is missing.
    std::vector<DeviceChoice> outputs(const std::optional<QString>& stored) const;

    // What the Output picker shows: "" while pass-through is off, else the
    // stored output or "default".
    static QString outputValue(bool processAudio, const std::optional<QString>& stored);

private:
    const DeviceWatch& devices_;
};

}  // namespace hushnow
