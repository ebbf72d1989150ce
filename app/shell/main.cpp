// HushNow's entry point: the command line, one instance per user, then the
// application in the tray.
#include "app/audio/AudioMonitor.h"
#include "app/platform/desktop/DesktopSessionType.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppIcon.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/MachineCalibration.h"
#include "app/shell/RemoteControl.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/UnrefusableQuit.h"
#include "app/ui/controls/TickAlignedAnimationDriver.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QSessionManager>
#include <QThreadPool>

#include <cstdio>

using namespace hushnow;

int main(int argc, char* argv[]) {
    // What needs no display is settled before the application connects to one.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const LaunchOptions::Parsed parsed = LaunchOptions::parse(arguments);
    if (parsed.options.help) {
        std::fputs(LaunchOptions::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("HushNow %s\n", HUSHNOW_VERSION);
        return 0;
    }
    if (parsed.error) {
        std::fprintf(stderr, "hushnow: %s\nTry 'hushnow --help'.\n", parsed.error->toLocal8Bit().constData());
        return 2;
    }

    if (parsed.options.calibrateMachine) {
        // No display, no tray, no other instance to ask: listen, write, exit.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("HushNow"));
        return MachineCalibration::run(*parsed.options.calibrateMachine);
    }

    LaunchOptions options = parsed.options;
    SingleInstance instance;
    if (!instance.claim()) {
        if (options.command) {
            // For the running one: say what it answered, and whether it acted.
            const std::optional<InstanceAnswer> reply = instance.send(*options.command);
            if (!reply) {
                std::fprintf(stderr, "hushnow: HushNow is running but does not answer.\n");
                return 3;
            }
            if (reply->ok)
                std::printf("%s\n", reply->text.toLocal8Bit().constData());
            else
                std::fprintf(stderr, "hushnow: %s\n", reply->text.toLocal8Bit().constData());
            return reply->ok ? 0 : 1;
        }
        if (instance.askToReopen()) return 0;
        std::fprintf(stderr, "hushnow: HushNow is already running but does not answer.\n");
        return 1;
    }

    if (options.command) {
        using Verb = InstanceCommand::Verb;
        switch (options.command->verb) {
            case Verb::start:
            case Verb::resume:
                // Nothing to ask: this launch becomes HushNow, listening.
                options.listen = true;
                break;
            case Verb::status:
                std::printf("HushNow is not running.\n");
                return 3;
            default:
                std::fprintf(stderr, "hushnow: HushNow is not running.\n");
                return 3;
        }
    }

    // On a Wayland desktop, XWayland unless the user chose otherwise: the
    // sign needs windows that cover each screen, stay on top and let clicks
    // through, which Wayland gives only to the desktop's own shell.
    const QByteArray platform = DesktopSessionType::platformToForce(QProcessEnvironment::systemEnvironment());
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);

    QApplication app(argc, argv);
    // Qt's raster engine hands any fill of more than about a hundred spans to
    // the global thread pool, one job per 64 spans, and waits for them: for
    // the small areas HushNow repaints, waking the workers costs several
    // times the fill. One worker takes every job of a fill in one wake-up.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The autostart entry is the one way HushNow starts at login; a session
    // manager restoring it as well would start a second one.
    const auto neverRestart = [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); };
    QObject::connect(&app, &QGuiApplication::saveStateRequest, &app, neverRestart, Qt::DirectConnection);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, neverRestart, Qt::DirectConnection);
    QApplication::setApplicationName(QStringLiteral("HushNow"));
    QApplication::setApplicationVersion(QStringLiteral(HUSHNOW_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("hushnow"));
    QApplication::setWindowIcon(AppIcon::icon());
    // The tray icon stays when the window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    UnrefusableQuit unrefusableQuit;
    TerminationSignals termination;
    AppDelegate delegate(AppServices::system(options.audioFile), options);
    // Animations draw their frames at the monitor's publishing ticks (and
    // halfway between), in the wake-ups the live views refresh in. Connected
    // before any view follows the ticks, so a frame comes before a refresh.
    TickAlignedAnimationDriver animationClock(AudioMonitor::publishingIntervalMs);
    QObject::connect(&delegate.monitor(), &AudioMonitor::published, &animationClock,
                     &TickAlignedAnimationDriver::publisherTicked);
    animationClock.install();
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    instance.setHandler([&delegate](const InstanceCommand& command) { return delegate.remote().perform(command); });
    if (!instance.listen())
        std::fprintf(stderr, "hushnow: cannot listen on %s; a second launch will not find this one.\n",
                     instance.socketPath().toLocal8Bit().constData());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    const int status = app.exec();
    // While the event loop's machinery still exists.
    instance.close();
    return status;
}
