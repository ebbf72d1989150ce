// The chime on the shared private sound server: the desktop's event sound
// starts; a sound the theme does not have plays nothing.

#include "app/overlay/CanberraChime.h"
#include "tests/support/PulseTestServer.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

TEST(CanberraChime, PlaysTheThemesEventSoundAndNothingForAnUnknownOne) {
    ASSERT_TRUE(test::SharedPulseServer::isConfigured());
    CanberraChime chime;
    EXPECT_TRUE(chime.play());
    EXPECT_TRUE(chime.play());  // again, on the same connection

    CanberraChime missing("no-such-hushnow-sound");
    EXPECT_FALSE(missing.play());
}

}  // namespace
}  // namespace hushnow
