#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hushnow {

// The buffer sizes asked for per device (by its unique id), for the rest of
// the run: a sound server has no per-device buffer setting, so the request
// is remembered here and every stream opened on that device asks for it.
// Any thread.
struct BufferSizeRequests {
    static void remember(const std::string& deviceUid, std::uint32_t frames);
    static std::optional<std::uint32_t> requested(const std::string& deviceUid);
    static void forgetAll();
};

}  // namespace hushnow
