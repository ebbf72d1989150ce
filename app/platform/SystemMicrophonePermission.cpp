/*
 * Reports the microphone as always authorised and answers any non-empty request with yes at once.
 */
#include "app/platform/SystemMicrophonePermission.h"

namespace hushnow {

MicrophoneAuthorization SystemMicrophonePermission::authorizationStatus() const {
    return MicrophoneAuthorization::authorized;
}

void SystemMicrophonePermission::requestAccess(Answer answer) {
    if (answer) answer(true);
}

}  // namespace hushnow
