// The settings file's reader on any bytes: every setting reads as something
// usable.
#include "app/settings/Settings.h"
#include "app/settings/SettingsByKey.h"
#include "fuzz/FuzzFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hushnow::fuzz::FuzzFile files;
    // Nothing is set between building Settings from this file and the checks, so every value
    // checked comes only from what Settings made of the input bytes.
    const std::string path = files.write("settings.json", data, size);
    hushnow::Settings settings(QString::fromStdString(path));
    // A non-finite value in any of these four aborts, which the fuzzer reports as a crash; the
    // getters below are only called, with no condition on what they return.
    if (!std::isfinite(settings.thresholdDb()) || !std::isfinite(settings.ratio()) ||
        !std::isfinite(settings.attackMs()) || !std::isfinite(settings.splOffsetDb()))
        std::abort();
    (void)settings.detectionFilterMode();
    (void)settings.inputDeviceUID();
    (void)settings.overlayMessage();
    return 0;
}
