#pragma once

#include "app/overlay/Chime.h"

#include <string>

struct ca_context;

namespace hushnow {

// The chime as an event sound of the desktop's sound theme, through
// libcanberra and the sound server. Where the theme has no such sound, or
// there is no sound server, nothing plays.
class CanberraChime final : public Chime {
public:
    static constexpr const char* defaultEventId = "window-attention";

    explicit CanberraChime(std::string eventId = defaultEventId);
    ~CanberraChime() override;
    CanberraChime(const CanberraChime&) = delete;
    CanberraChime& operator=(const CanberraChime&) = delete;

    bool play() override;

private:
    std::string eventId_;
    ca_context* context_ = nullptr;  // made on the first play
};

}  // namespace hushnow
