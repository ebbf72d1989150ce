/*
 * Reads the command line into LaunchOptions, or an error message for the first problem found.
 * Local switches only set flags. The switches meant for a running instance become a single
 * InstanceCommand, and a second one is an error. Switches that take a value consume the next
 * argument only when it is valid. usage returns the help text that describes these switches and
 * the exit statuses.
 */
#include "app/shell/LaunchOptions.h"

#include "app/schedule/PauseDuration.h"
#include "app/shell/MachineCalibration.h"

#include <QFileInfo>

#include <cmath>
#include <utility>

namespace hushnow {

namespace {

// The switches that send a verb to the running HushNow, but --pause.
const std::pair<const char*, InstanceCommand::Verb> commandSwitches[] = {
    {"--pause-lesson", InstanceCommand::Verb::pauseLesson},
    {"--resume", InstanceCommand::Verb::resume},
    {"--start", InstanceCommand::Verb::start},
    {"--stop", InstanceCommand::Verb::stop},
    {"--status", InstanceCommand::Verb::status},
};

}  // namespace

LaunchOptions::Parsed LaunchOptions::parse(const QStringList& arguments) {
    Parsed result;
    LaunchOptions& o = result.options;
    // Only one command for the running instance is allowed; a second one records the error and
    // stops parsing.
    const auto setCommand = [&](InstanceCommand command) {
        if (o.command) {
            result.error =
                QStringLiteral("one of --pause, --pause-lesson, --resume, --start, --stop and --status at a time");
            return false;
        }
        o.command = command;
        return true;
    };
    // Index 0 is the program name, so reading starts at 1. Arguments that match no switch are
    // ignored.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        bool isCommand = false;
        for (const auto& [name, verb] : commandSwitches)
            if (a == QLatin1String(name)) {
                isCommand = true;
                // Returns at once with the error set, leaving the options as they were up to this
                // point.
                if (!setCommand({verb, {}})) return result;
            }
        if (isCommand) continue;
        if (a == QLatin1String("--pause")) {
            if (i + 1 >= arguments.size()) {
                result.error = QStringLiteral("--pause needs a duration, for example 10m or 1h");
                return result;
            }
            // The duration is consumed here, so it is not read again as a switch.
            const QString text = arguments[++i];
            const std::optional<std::chrono::seconds> duration = parsePauseDuration(text);
            if (!duration) {
                result.error = QStringLiteral("--pause: bad duration '%1' (for example 10m, 1h or 1h30m; at most 24h)")
                                   .arg(text.left(40));
                return result;
            }
            if (!setCommand({InstanceCommand::Verb::pause, *duration})) return result;
        } else if (a == QLatin1String("--listen")) {
            o.listen = true;
        } else if (a == QLatin1String("--scope")) {
            o.scope = true;
        } else if (a == QLatin1String("--logcpu")) {
            o.logCpu = true;
        } else if (a == QLatin1String("--testtone")) {
            o.testTone = true;
        } else if (a == QLatin1String("--window")) {
            o.window = true;
        } else if (a == QLatin1String("--help")) {
            o.help = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else if (a == QLatin1String("--audio-file")) {
            // An empty value counts as missing, so "--audio-file ''" is rejected.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                result.error = QStringLiteral("--audio-file needs the path of a sound file");
                return result;
            }
            const QString path = arguments[++i];
            const QFileInfo info(path);
            if (!info.isFile() || !info.isReadable()) {
                result.error = QStringLiteral("--audio-file: cannot read %1").arg(path);
                return result;
            }
            // Stored as an absolute path.
            o.audioFile = info.absoluteFilePath();
        } else if (a == QLatin1String("--calibrate-machine")) {
            bool isNumber = false;
            // A missing value leaves isNumber false, so "--calibrate-machine" at the end, or
            // followed by a non-number, fails the check below.
            const double db = i + 1 < arguments.size() ? arguments[i + 1].toDouble(&isNumber) : 0;
            if (!isNumber || !std::isfinite(db) || db < MachineCalibration::lowestReferenceDb ||
                db > MachineCalibration::highestReferenceDb) {
                result.error = QStringLiteral("--calibrate-machine needs the reference level in dB SPL, %1 to %2")
                                   .arg(MachineCalibration::lowestReferenceDb)
                                   .arg(MachineCalibration::highestReferenceDb);
                return result;
            }
            // The level is consumed only after it has passed the check.
            ++i;
            o.calibrateMachine = db;
        }
    }
    return result;
}

// The fixed help text printed for --help, including the exit statuses used when talking to the
// running instance.
QString LaunchOptions::usage() {
    return QStringLiteral(
        "Usage: hushnow [options]\n"
        "\n"
        "Listens to the room and puts a sign over the screens when it stays too loud.\n"
        "HushNow lives in the system tray; starting it again opens its window.\n"
        "\n"
        "Options:\n"
        "  --listen           start listening, even if HushNow was not listening when it last quit\n"
        "  --window, --scope  open the HushNow window on its Home tab\n"
        "  --testtone         play a short test tone on the output device\n"
        "  --logcpu           write the CPU load and the audio path's state to the log every second\n"
        "  --audio-file PATH  listen to a sound file, looping, instead of the microphone\n"
        "  --calibrate-machine DB_SPL\n"
        "                     as an administrator, with the room held at DB_SPL on a reference meter:\n"
        "                     calibrate the microphone for every account, then exit\n"
        "\n"
        "For the running HushNow (exit status 0 when it acted, 1 when it could not,\n"
        "2 for a bad command line, 3 when no HushNow is running or it does not answer):\n"
        "  --pause DURATION   pause listening for DURATION (10m, 1h, 1h30m, 90s), then listen again\n"
        "  --pause-lesson     pause listening until the end of the current lesson of the timetable\n"
        "  --resume, --start  listen (starts HushNow listening if it is not running)\n"
        "  --stop             pause listening until it is started again\n"
        "  --status           one line: listening or paused and until when, the room level, the sign\n"
        "\n"
        "  --help             show this text\n"
        "  --version          show the version\n");
}

}  // namespace hushnow
