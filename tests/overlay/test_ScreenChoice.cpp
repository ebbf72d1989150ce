// Which displays carry the sign: every one, the chosen ones by name and
// model, the main one, or every one again when none chosen is connected.

#include "app/overlay/ScreenChoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace hushnow {
namespace {

const ScreenIdentity laptop{QStringLiteral("eDP-1"), QStringLiteral("LG 0x05F6")};
const ScreenIdentity projector{QStringLiteral("HDMI-1"), QStringLiteral("EPSON EB-W05")};
const ScreenIdentity projectorOnDp{QStringLiteral("DP-2"), QStringLiteral("EPSON EB-W05")};
const ScreenIdentity board{QStringLiteral("DP-1"), QStringLiteral("SMART SBID")};
const ScreenIdentity nameless{QStringLiteral("VGA-1"), QString()};

TEST(ScreenChoice, ChoosesTheDisplaysAsTheSettingsSay) {
    struct Case {
        const char* what;
        bool all;
        std::vector<ScreenIdentity> chosen;
        std::vector<ScreenIdentity> connected;
        int primary;
        std::vector<int> expected;
        bool fellBack;
    };
    const Case cases[] = {
        {"every screen", true, {}, {laptop, projector}, 0, {0, 1}, false},
        {"every screen, whatever is chosen", true, {projector}, {laptop, projector}, 0, {0, 1}, false},
        {"nothing chosen: the main screen", false, {}, {laptop, projector}, 1, {1}, false},
        {"nothing chosen and no main screen", false, {}, {laptop}, -1, {}, false},
        {"the projector only", false, {projector}, {laptop, projector, board}, 0, {1}, false},
        {"two of three, in the displays' order",
         false,
         {board, projector},
         {laptop, projector, board},
         0,
         {1, 2},
         false},
        {"the projector unplugged: every screen", false, {projector}, {laptop, board}, 0, {0, 1}, true},
        {"the projector in another port", false, {projector}, {laptop, projectorOnDp}, 0, {1}, false},
        {"one of two chosen is gone", false, {projector, board}, {laptop, board}, 0, {1}, false},
        {"a monitor without a model, by name", false, {nameless}, {laptop, nameless}, 0, {1}, false},
        {"no displays at all", false, {projector}, {}, -1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenChoice::Targets targets = ScreenChoice::resolve(c.all, c.chosen, c.connected, c.primary);
        EXPECT_EQ(targets.screens, c.expected);
        EXPECT_EQ(targets.fellBack, c.fellBack);
    }
}

TEST(ScreenChoice, TwoOfTheSameModelAreToldApartByTheirPorts) {
    // Two identical projectors: the one chosen is the one in its port, and
    // its twin in another port is not taken for it.
    const std::vector<ScreenIdentity> connected{laptop, projector, projectorOnDp};
    const ScreenChoice::Targets targets = ScreenChoice::resolve(false, {projector}, connected, 0);
    EXPECT_EQ(targets.screens, std::vector<int>{1});
}

TEST(ScreenChoice, IsStoredOneScreenALineAndReadBackTheSame) {
    const std::vector<ScreenIdentity> chosen{projector, nameless, board};
    const QString stored = ScreenChoice::join(chosen);
    EXPECT_EQ(stored, QStringLiteral("HDMI-1|EPSON EB-W05\nVGA-1\nDP-1|SMART SBID"));
    EXPECT_EQ(ScreenChoice::parse(stored), chosen);

    // Typed by hand: blank lines, spaces and repeats are forgiven; a model
    // may itself hold a bar.
    const std::vector<ScreenIdentity> typed =
        ScreenChoice::parse(QStringLiteral("\n HDMI-1 | EPSON EB-W05 \n\nHDMI-1|EPSON EB-W05\nDP-3|A|B\n"));
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0], projector);
    EXPECT_EQ(typed[1], (ScreenIdentity{QStringLiteral("DP-3"), QStringLiteral("A|B")}));
    EXPECT_TRUE(ScreenChoice::parse(QString()).empty());
}

TEST(ScreenChoice, LabelsNameTheScreenAndItsModel) {
    EXPECT_EQ(projector.label(), QStringLiteral("HDMI-1 (EPSON EB-W05)"));
    EXPECT_EQ(nameless.label(), QStringLiteral("VGA-1"));
}

}  // namespace
}  // namespace hushnow
