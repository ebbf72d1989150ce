// Where the application is not on an X11 display (Wayland, the offscreen
// platform, a machine without X), the hot key cannot be had and says so.

#include "app/platform/desktop/HotKey.h"
#include "app/platform/desktop/VirtualKeys.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

TEST(HotKeyWithoutX11, CreationFailsCleanly) {
    int presses = 0;
    auto hotKey = HotKey::create(VirtualKeys::keyQ, VirtualKeys::allModifiers, [&] { ++presses; });
    EXPECT_EQ(hotKey, nullptr);
    // A later attempt fails the same way: the first left nothing registered.
    EXPECT_EQ(HotKey::create(VirtualKeys::keyQ, VirtualKeys::allModifiers, [&] { ++presses; }), nullptr);
}

}  // namespace
}  // namespace hushnow
