// The application object of the desktop tests that need no display: on Qt's
// offscreen platform, with no X server in reach.

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class OffscreenEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("DISPLAY");
        static int argc = 1;
        static char name[] = "desktop_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new OffscreenEnvironment);

}  // namespace
