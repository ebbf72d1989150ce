/*
 * Forwards only real changes of the held flag, so the monitor's client count rises and falls once
 * per claim.
 */
#include "app/ui/sheets/SpectrumClaim.h"

#include "app/audio/AudioMonitor.h"

namespace hushnow {

void SpectrumClaim::claim() {
    if (held_) return;
    held_ = true;
    monitor_.addSpectrumClient();
}

void SpectrumClaim::release() {
    if (!held_) return;
    held_ = false;
    monitor_.removeSpectrumClient();
}

}  // namespace hushnow
