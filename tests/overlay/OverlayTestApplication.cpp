#include "tests/overlay/OverlayTestApplication.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <qpa/qplatformnativeinterface.h>

#include <gtest/gtest.h>

namespace hushnow::test {

ScratchSettings::ScratchSettings()
    : settings(std::make_unique<Settings>(folder.filePath(QStringLiteral("settings.json")))) {}

namespace OffscreenScreens {

QJsonObject screen(const QString& name, int x, int y, int width, int height) {
    return QJsonObject{{"name", name},     {"x", x},           {"y", y},    {"width", width},
                       {"height", height}, {"logicalDpi", 96}, {"dpr", 1.0}};
}

QJsonArray initial() {
    return QJsonArray{screen(QStringLiteral("Left"), 0, 0, 1280, 800),
                      screen(QStringLiteral("Right"), 1280, 0, 1024, 768)};
}

void set(const QJsonArray& screens) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    ASSERT_NE(native, nullptr);
    using Configuration = QJsonObject (*)(QPlatformNativeInterface*);
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    auto configuration = reinterpret_cast<Configuration>(native->nativeResourceForIntegration("configuration"));
    auto setConfiguration =
        reinterpret_cast<SetConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
    ASSERT_NE(configuration, nullptr) << "not on the offscreen platform";
    ASSERT_NE(setConfiguration, nullptr);
    QJsonObject config = configuration(native);
    config[QStringLiteral("screens")] = screens;
    setConfiguration(config, native);
}

}  // namespace OffscreenScreens

class SimulatedAnimationTime::Driver final : public QAnimationDriver {
public:
    // Qt asks for the time since it last started the driver.
    qint64 elapsed() const override { return elapsed_; }
    void step(int ms) {
        elapsed_ += ms;
        advance();
    }

protected:
    void start() override {
        elapsed_ = 0;
        QAnimationDriver::start();
    }

private:
    qint64 elapsed_ = 0;
};

SimulatedAnimationTime::SimulatedAnimationTime() : driver_(std::make_unique<Driver>()) { driver_->install(); }

SimulatedAnimationTime::~SimulatedAnimationTime() { driver_->uninstall(); }

void SimulatedAnimationTime::advance(int milliseconds) {
    // In small steps, as frames would come. Qt registers animations that were
    // just started from the event loop, so it runs before each step.
    while (milliseconds > 0) {
        const int step = std::min(milliseconds, 10);
        QCoreApplication::processEvents();
        driver_->step(step);
        milliseconds -= step;
    }
}

namespace {

// One application object for the whole program, on the offscreen platform
// with the two displays of screens.json.
// The offscreen platform cannot raise windows or set their opacity and says
// so each time; the tests look at the opacity Qt keeps.
QtMessageHandler previousHandler = nullptr;
void quietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previousHandler) previousHandler(type, context, message);
}

class OverlayApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        previousHandler = qInstallMessageHandler(quietMessageHandler);
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + HUSHNOW_OVERLAY_SCREENS);
        static int argc = 1;
        static char name[] = "overlay_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new OverlayApplicationEnvironment);

}  // namespace
}  // namespace hushnow::test
