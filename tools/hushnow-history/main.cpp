// hushnow-history: writes the lesson history as CSV, the same columns as the
// History tab's export, for spreadsheets and scripts.
#include "app/history/LessonCsv.h"
#include "app/history/LessonStore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <optional>
#include <string>

namespace {

// Printed to stdout for --help and appended to the error for an unknown option or a missing
// command.
constexpr const char* usage =
    "usage: hushnow-history export [--lesson ID] [--database FILE]\n"
    "Writes the lesson list, or one lesson's seconds, as CSV to standard output.\n"
    "  --lesson ID        one lesson's per-second history instead of the list\n"
    "  --database FILE    another history file (default: the user's history.sqlite)\n";

// Prints the message to stderr with the program prefix and returns 2 for every failure; success
// and help return 0.
int fail(const std::string& message) {
    std::fprintf(stderr, "hushnow-history: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is accepted in place of the command, and also among export's options in the loop below.
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // export is the only command; anything else, or nothing, is a usage error.
    if (argc < 2 || std::string(argv[1]) != "export") return fail(std::string("no command given\n") + usage);

    std::optional<long long> lessonId;
    std::optional<QString> database;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        // There are no positional arguments after export: each argument must be one of the two
        // options followed by its value.
        if (argument != "--lesson" && argument != "--database")
            return fail("unknown option " + argument + "\n" + usage);
        // A repeated option simply overwrites the earlier value.
        if (i + 1 >= argc) return fail(argument + " needs a value");
        const std::string value = argv[++i];
        if (argument == "--lesson") {
            bool ok = false;
            // toLongLong with ok rejects text that is not a whole number, and id <= 0 rejects "0"
            // and "-3".
            const long long id = QString::fromStdString(value).toLongLong(&ok);
            if (!ok || id <= 0) return fail("--lesson takes a lesson number, not \"" + value + "\"");
            lessonId = id;
        } else {
            // The path bytes are decoded in the local 8-bit encoding, as file names from the
            // command line usually are.
            database = QString::fromLocal8Bit(value.c_str());
        }
    }

    // Created only after the arguments parse, so usage errors exit without it.
    QCoreApplication application(argc, argv);
    const QString path = database.value_or(hushnow::LessonStore::defaultPath());
    // Reading never creates a history where there was none.
    if (!QFileInfo::exists(path)) return fail("no lesson history at " + path.toStdString());
    hushnow::LessonStore store(path);
    if (!store.isOpen()) return fail("cannot read the lesson history at " + path.toStdString());

    QByteArray csv;
    if (lessonId) {
        const std::optional<hushnow::LessonDetail> detail = store.detail(*lessonId);
        if (!detail) return fail("no lesson " + std::to_string(*lessonId));
        csv = hushnow::LessonCsv::lessonSeconds(*detail);
    } else {
        csv = hushnow::LessonCsv::lessonList(store.lessons());
    }
    // A short write and a failed flush are both reported as the same failure.
    if (std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout) !=
            static_cast<std::size_t>(csv.size()) ||
        std::fflush(stdout) != 0)
        return fail("cannot write the results");
    return 0;
}
