/*
 * Gives the UI test program a single QApplication for every test: a Google Test global environment
 * creates it before the first test and destroys it after the last. It uses the offscreen platform,
 * so no display is needed. ScratchSettings opens its store on a settings.json inside its own
 * temporary folder.
 */
#include "tests/ui/QtTestApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace hushnow::test {

ScratchSettings::ScratchSettings()
    : settings(std::make_unique<Settings>(folder.filePath(QStringLiteral("settings.json")))) {}

namespace {

// One application object for the whole program, made before the first test.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Set before QApplication is constructed, because Qt reads the platform choice when the
        // application object is created.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps referring to argc and argv for its whole lifetime, so
        // they must outlive app_.
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

}  // namespace hushnow::test
