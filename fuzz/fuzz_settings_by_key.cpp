// SettingsByKey on any key and text (the first line is the key, the rest the
// value): it assigns or refuses, and never leaves a value that is not finite.
#include "app/settings/Settings.h"
#include "app/settings/SettingsByKey.h"
#include "fuzz/FuzzFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hushnow::fuzz::FuzzFile files;
    static const auto settings =
        std::make_unique<hushnow::Settings>(QString::fromStdString(files.folder() + "/by-key.json"));
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const std::string_view key = input.substr(0, newline);
    const std::string_view text = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    (void)hushnow::SettingsByKey::assign(*settings, key, text);
    if (!std::isfinite(settings->thresholdDb()) || !std::isfinite(settings->ratio()) ||
        !std::isfinite(settings->kneeDb()) || !std::isfinite(settings->makeupGainDb()))
        std::abort();
    return 0;
}
