#pragma once

#include "tests/desktop/PrivateSessionBus.h"
#include "tests/shell/XvfbDisplay.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hushnow::test {

// A desktop with no tray and nothing on its session bus (a private one):
// Xvfb, dbus-daemon and the program's QApplication on them, for a whole test
// program. `beforeApplication` runs once the display and the bus exist and
// before the application connects to them (to start stand-in services, or
// set the scale).
class BareDesktop : public ::testing::Environment {
public:
    explicit BareDesktop(std::function<void()> beforeApplication = {})
        : beforeApplication_(std::move(beforeApplication)) {}

    void SetUp() override {
        server_ = std::make_unique<XvfbDisplay>();
        ASSERT_TRUE(server_->start(QStringLiteral("1920x1080x24"))) << server_->error().toStdString();
        qputenv("DISPLAY", server_->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XDG_SESSION_TYPE");
        qunsetenv("XDG_CURRENT_DESKTOP");
        bus_ = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE(bus_->start()) << "dbus-daemon did not start";
        if (beforeApplication_) beforeApplication_();
        static int argc = 1;
        static char name[] = "hushnow-desktop-tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void TearDown() override {
        app_.reset();
        afterApplication();
        bus_.reset();
        server_.reset();
    }

    static QString display() { return qEnvironmentVariable("DISPLAY"); }

protected:
    virtual void afterApplication() {}

private:
    std::function<void()> beforeApplication_;
    std::unique_ptr<XvfbDisplay> server_;
    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<QApplication> app_;
};

}  // namespace hushnow::test
