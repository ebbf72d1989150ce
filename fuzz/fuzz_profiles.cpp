// The profiles file's reader on any bytes.
#include "dsp/TrainedProfile.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)hushnow::decodeProfiles(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
