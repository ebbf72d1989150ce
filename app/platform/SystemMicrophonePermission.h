#pragma once

#include "app/platform/MicrophonePermission.h"

namespace hushnow {

// Linux lets native programs record without asking: always authorised.
class SystemMicrophonePermission final : public MicrophonePermission {
public:
    MicrophoneAuthorization authorizationStatus() const override;
    // Answers yes at once, on the calling thread.
    void requestAccess(Answer answer) override;
};

}  // namespace hushnow
