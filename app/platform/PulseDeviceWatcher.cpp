#include "app/platform/PulseDeviceWatcher.h"

#include <utility>

namespace hushnow {

struct PulseDeviceWatcher::Loop {};

PulseDeviceWatcher::PulseDeviceWatcher(std::string server) : server_(std::move(server)) {}

PulseDeviceWatcher::~PulseDeviceWatcher() = default;

void PulseDeviceWatcher::start(Handlers) {}

}  // namespace hushnow
