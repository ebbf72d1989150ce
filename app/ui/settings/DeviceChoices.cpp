/*
 * Builds the entries of the Input and Output pickers from the devices the watch lists now, and
 * picks the value the Output picker shows. A stored uid that is not among the listed devices gets
 * one extra placeholder entry at the end. Its title is the last name the watch remembers for that
 * uid, or the uid itself.
 */
#include "app/ui/settings/DeviceChoices.h"

#include "app/audio/DeviceWatch.h"

#include <algorithm>

namespace hushnow {

namespace {

QString qText(const std::string& s) { return QString::fromStdString(s); }

// Compares uids as std::string; true as soon as any listed device carries the wanted uid, false
// for an empty list.
bool lists(const std::vector<AudioInputDevice>& devices, const QString& uid) {
    const std::string wanted = uid.toStdString();
    return std::any_of(devices.begin(), devices.end(), [&](const AudioInputDevice& d) { return d.uid == wanted; });
}

}  // namespace

QString DeviceChoices::title(const AudioInputDevice& device) {
    return qText(device.name) + "  (" + QString::number(device.channelCount) + " ch)";
}

QString DeviceChoices::placeholderTitle(const QString& uid) const {
    const std::optional<std::string> known = devices_.lastKnownName(uid.toStdString());
    const QString name = known ? qText(*known) : uid;
    return name + " (not connected)";
}

std::vector<DeviceChoice> DeviceChoices::inputs(const std::optional<QString>& stored) const {
    const std::vector<AudioInputDevice>& devices = devices_.inputs();
    const std::vector<AudioInputDevice>& outputs = devices_.outputs();
    std::vector<DeviceChoice> choices{{QStringLiteral("System default"), QString()}};
    // Taken by value, so retitling a monitor below changes only this copy, not the watch's list.
    for (AudioInputDevice d : devices) {
        if (d.monitorOf) {
            const auto output = std::find_if(outputs.begin(), outputs.end(),
                                             [&](const AudioInputDevice& o) { return o.uid == *d.monitorOf; });
            // A monitor whose output is not listed keeps its own name.
            if (output != outputs.end()) d.name = "Monitor of " + output->name;
        }
        choices.push_back({title(d), qText(d.uid)});
    }
    // An empty stored uid stands for System default, which is always the first entry, so it never
    // gets a placeholder.
    if (stored && !stored->isEmpty() && !lists(devices, *stored))
        choices.push_back({placeholderTitle(*stored), *stored, true});
    return choices;
}

std::vector<DeviceChoice> DeviceChoices::outputs(const std::optional<QString>& stored) const {
    const std::vector<AudioInputDevice>& devices = devices_.outputs();
    std::vector<DeviceChoice> choices{{QStringLiteral("None, measure only"), QString()},
                                      {QStringLiteral("System default"), QString::fromLatin1(defaultOutputValue)}};
    for (const AudioInputDevice& d : devices) choices.push_back({title(d), qText(d.uid)});
    if (stored && !stored->isEmpty() && !lists(devices, *stored))
        choices.push_back({placeholderTitle(*stored), *stored, true});
    return choices;
}

QString DeviceChoices::outputValue(bool processAudio, const std::optional<QString>& stored) {
    if (!processAudio) return {};
    // With pass-through on and nothing stored, this gives "default", the System default entry's
    // value.
    return stored.value_or(QString::fromLatin1(defaultOutputValue));
}

}  // namespace hushnow
