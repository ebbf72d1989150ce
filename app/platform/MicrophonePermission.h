#pragma once

#include <functional>

namespace hushnow {

// Whether the program may record from the microphone.
enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized };

// The system's microphone privacy gate.
class MicrophonePermission {
public:
    // The user's answer to a request; it may arrive on any thread.
    using Answer = std::function<void(bool granted)>;

    virtual ~MicrophonePermission() = default;

    virtual MicrophoneAuthorization authorizationStatus() const = 0;
    // Asks the user; the answer arrives exactly once, on any thread.
    virtual void requestAccess(Answer answer) = 0;
};

}  // namespace hushnow
