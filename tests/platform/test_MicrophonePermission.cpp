/*
 * Tests both microphone-permission providers. The system one reports authorised and answers a
 * request at once with yes. The fake keeps a request pending until answer is called, from any
 * thread, then stores the outcome as its status and drops any later answers.
 */
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/SystemMicrophonePermission.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace hushnow {
namespace {

TEST(MicrophonePermission, TheSystemAuthorisesAndAnswersYesOnce) {
    SystemMicrophonePermission permission;
    EXPECT_EQ(permission.authorizationStatus(), MicrophoneAuthorization::authorized);
    std::vector<bool> answers;
    permission.requestAccess([&](bool granted) { answers.push_back(granted); });
    // The callback ran once, before requestAccess returned, with true.
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST(MicrophonePermission, TheFakeHoldsRequestsUntilAnsweredFromAnyThread) {
    FakeMicrophonePermission permission(MicrophoneAuthorization::notDetermined);
    std::vector<bool> answers;
    permission.requestAccess([&](bool granted) { answers.push_back(granted); });
    EXPECT_TRUE(permission.hasPendingRequest());
    EXPECT_TRUE(answers.empty());

    // The thread is joined before the checks, so its answer of false has reached the waiting
    // callback and set the status to denied.
    std::thread([&] { permission.answer(false); }).join();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(permission.authorizationStatus(), MicrophoneAuthorization::denied);
    EXPECT_FALSE(permission.hasPendingRequest());

    permission.answer(true);  // nobody is waiting: nothing more arrives
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(permission.requestCount(), 1);

    permission.setAuthorizationStatus(MicrophoneAuthorization::restricted);
    EXPECT_EQ(permission.authorizationStatus(), MicrophoneAuthorization::restricted);
}

}  // namespace
}  // namespace hushnow
