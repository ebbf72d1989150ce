// hushnow-analyze: runs a recording through the detector and prints what it
// saw, tick by tick, as CSV. Teachers use it to tune a preset on a recording
// of their room.
#include "tools/hushnow-analyze/RecordingAnalysis.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Printed to stdout for --help and appended to the error for an unknown option, a second recording
// or a missing one.
constexpr const char* usage =
    "usage: hushnow-analyze [--preset ID] [--set KEY=VALUE]... [--profiles FILE] [--summary] RECORDING\n"
    "Runs RECORDING through the detector and prints one CSV row per 1/30 s.\n"
    "  --preset ID        start from a built-in preset\n"
    "  --set KEY=VALUE    set a setting by its preference key (repeatable)\n"
    "  --profiles FILE    detect with the trained profiles in FILE (a profiles.json)\n"
    "  --summary          instead, one row judging the recording as a lesson, with the\n"
    "                     columns of the lesson history's export\n";

// Prints the message to stderr with the program prefix and returns 2, the exit status for every
// usage or analysis error. Success and --help return 0.
int fail(const std::string& message) {
    std::fprintf(stderr, "hushnow-analyze: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    hushnow::RecordingAnalysisOptions options;
    bool haveRecording = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // These options take the next argument whatever it looks like, so "--preset --summary"
        // sets the preset id to "--summary".
        const bool takesValue = argument == "--preset" || argument == "--set" || argument == "--profiles";
        // Help is recognised at any position and exits at once, even after other arguments have
        // been parsed.
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argument == "--summary") {
            options.summary = true;
            continue;
        }
        if (takesValue) {
            if (i + 1 >= argc) return fail(argument + " needs a value");
            const std::string value = argv[++i];
            if (argument == "--preset") {
                options.presetId = value;
            } else if (argument == "--profiles") {
                options.profilesFile = value;
            } else {
                // The split is at the first '=', so "a=b=c" assigns "b=c" to key "a". An empty key
                // is rejected, but an empty value such as "gain=" is kept.
                const auto equals = value.find('=');
                if (equals == std::string::npos || equals == 0)
                    return fail("--set takes KEY=VALUE, not \"" + value + "\"");
                options.assignments.emplace_back(value.substr(0, equals), value.substr(equals + 1));
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            return fail("unknown option " + argument + "\n" + usage);
        } else if (haveRecording) {
            return fail("one recording at a time\n" + std::string(usage));
        } else {
            options.recording = argument;
            haveRecording = true;
        }
    }
    if (!haveRecording) return fail(std::string("no recording given\n") + usage);

    // The monitor's timers need an application object; its event loop never
    // runs, so only the simulated clock moves time.
    QCoreApplication application(argc, argv);
    // An error here can follow CSV rows already written to stdout, for example when the recording
    // ends early.
    if (auto error = hushnow::RecordingAnalysis::run(options, stdout)) return fail(*error);
    return 0;
}
