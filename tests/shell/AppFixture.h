#pragma once

#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/platform/AppPaths.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/settings/Settings.h"
#include "app/overlay/OverlayController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Popover.h"
#include "app/shell/StatusItem.h"
#include "app/ui/navigation/AppNavigation.h"
#include "doubles/FakeCaptureEngine.h"
#include "doubles/FakePlaybackEngine.h"
#include "tests/audio/TestSignal.h"
#include "tests/support/TemporaryXdgHome.h"
#include "doubles/FakeAudioDeviceService.h"

#include <QStringList>

#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
// Failed comparisons of texts show the texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace hushnow::test {

// The application on the test desktop, made of fakes the test drives: a
// capture engine it feeds, a playback engine that plays nothing, a scriptable
// microphone permission, a manual clock for the monitor, and settings, logs
// and the autostart folder in a temporary home.
class AppFixture : public TemporaryXdgHome {
public:
    void SetUp() override;
    void TearDown() override;

    // A new application over the same settings file (the previous one is
    // ended first, as a quit and a relaunch would); not launched yet.
    AppDelegate& make(LaunchOptions options = {});
    // Made and launched.
    AppDelegate& launch(LaunchOptions options = {});
    // Until the tray has taken the icon in (trayer puts it at the top right)
    // and the icon has taken the tray's colours.
    void waitUntilDocked();
    // As the program does when it quits.
    void quit();
    AppDelegate& app() { return *app_; }

    // The settings file as the next launch reads it.
    QString settingsFile() const { return root() + QStringLiteral("/settings.json"); }
    Settings& settings() { return *settings_; }

    // A detector that follows its input at once, so that a constant input
    // shows as its own level.
    void useInstantPeakDetector();
    // The microphone hears a constant level (dBFS) for `seconds` of
    // simulated time (one buffer for 0), the monitor publishing as it goes.
    void hear(double levelDb, double seconds = 0);
    // Loud until the trigger holds on; quiet until it lets go.
    void makeRoomTrigger();
    void makeRoomCalm();

    QStringList logLines() const;
    using TemporaryXdgHome::configHome;
    using TemporaryXdgHome::dataHome;
    using TemporaryXdgHome::root;

    ManualClock clock{1000};
    FakeCaptureEngine::Shared capture;
    FakePlaybackEngine::Shared playback;
    FakeMicrophonePermission permission{MicrophoneAuthorization::authorized};
    FakeAudioDeviceService devices;
    int quitRequests = 0;

private:
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<AppDelegate> app_;
};

}  // namespace hushnow::test
