/*
 * Keeps a scripted status, a request count and queued answer callbacks behind one mutex, so a test
 * may read, set or answer from any thread. requestAccess only queues and counts; answer settles
 * the status, empties the queue under the lock, then calls each non-empty callback with the
 * verdict.
 */
#include "doubles/FakeMicrophonePermission.h"

#include <utility>

namespace hushnow {

FakeMicrophonePermission::FakeMicrophonePermission(MicrophoneAuthorization status) : status_(status) {}

MicrophoneAuthorization FakeMicrophonePermission::authorizationStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void FakeMicrophonePermission::requestAccess(Answer answer) {
    std::lock_guard lock(mutex_);
    ++requestCount_;
    pending_.push_back(std::move(answer));
}

void FakeMicrophonePermission::setAuthorizationStatus(MicrophoneAuthorization status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

int FakeMicrophonePermission::requestCount() const {
    std::lock_guard lock(mutex_);
    return requestCount_;
}

bool FakeMicrophonePermission::hasPendingRequest() const {
    std::lock_guard lock(mutex_);
    return !pending_.empty();
}

void FakeMicrophonePermission::answer(bool granted) {
    std::vector<Answer> answers;
    {
        std::lock_guard lock(mutex_);
        status_ = granted ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::denied;
        // After the swap the queue is empty, so a callback that requests access again waits for
        // the next answer instead of being called in this loop.
        answers.swap(pending_);
    }
    // Outside the lock: an answer may well ask for the status again.
    for (Answer& a : answers)
        if (a) a(granted);
}

}  // namespace hushnow
