#pragma once

#include "app/shell/InstanceCommand.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace hushnow {

// What the command line asks of a launch. A switch counts only when an
// argument equals it exactly; every other argument is ignored, so options
// meant for Qt itself or left over from a desktop launcher do no harm.
struct LaunchOptions {
    bool listen = false;               // --listen: start listening even if the last run was not
    bool scope = false;                // --scope: open the main window on Home shortly after launch
    bool logCpu = false;               // --logcpu: one CPU line per second in the diagnostics log
    bool testTone = false;             // --testtone: play the test tone shortly after launch
    bool window = false;               // --window: the same as --scope
    std::optional<QString> audioFile;  // --audio-file PATH: a file, looping, instead of the microphone
    // --calibrate-machine DB_SPL: calibrate the room's microphone for every account, then exit
    std::optional<double> calibrateMachine;
    // --pause DURATION, --pause-lesson, --resume, --start, --stop, --status:
    // for the running HushNow, sent through the single-instance socket.
    std::optional<InstanceCommand> command;
    bool help = false;     // --help
    bool version = false;  // --version

    // The options in `arguments` (the program's name first, as argv has it),
    // or the reason they cannot be used.
    struct Parsed;
    static Parsed parse(const QStringList& arguments);

    // What --help prints.
    static QString usage();
};

struct LaunchOptions::Parsed {
    LaunchOptions options;
    std::optional<QString> error;  // e.g. "--audio-file needs a file"
};

}  // namespace hushnow
