#pragma once

#include "app/platform/MicrophonePermission.h"

#include <mutex>
#include <vector>

namespace hushnow {

// A microphone gate that tests script: it reports whatever status it is
// given, and holds every request until the test answers it, from whichever
// thread the test likes. Answering also settles the status, as the system
// does after the user has chosen.
class FakeMicrophonePermission final : public MicrophonePermission {
public:
    explicit FakeMicrophonePermission(MicrophoneAuthorization status = MicrophoneAuthorization::authorized);

    MicrophoneAuthorization authorizationStatus() const override;
    void requestAccess(Answer answer) override;

    void setAuthorizationStatus(MicrophoneAuthorization status);
    int requestCount() const;
    bool hasPendingRequest() const;
    // Delivers the answer to every pending request, on the calling thread.
    void answer(bool granted);

private:
    mutable std::mutex mutex_;
    MicrophoneAuthorization status_;
    int requestCount_ = 0;
    std::vector<Answer> pending_;
};

}  // namespace hushnow
