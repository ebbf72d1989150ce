// The single-instance socket's request and answer lines, and the pause
// lengths the command line takes, on any bytes: each is parsed or refused,
// and whatever is accepted reads back as the same thing.
#include "app/schedule/PauseDuration.h"
#include "app/shell/InstanceCommand.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (const auto command = hushnow::InstanceCommand::parse(line)) {
        // What is accepted is exactly what a request of ours looks like.
        if (command->request() != line.toByteArray()) std::abort();
        if (command->duration.count() < 0 || command->duration.count() > 24 * 3600) std::abort();
    }

    if (const auto answer = hushnow::InstanceAnswer::parse(line)) {
        const QByteArray again = answer->line();
        if (again.size() > hushnow::InstanceCommand::longestLine || !again.endsWith('\n')) std::abort();
        if (again.indexOf('\n') != again.size() - 1) std::abort();
    }

    if (const auto duration = hushnow::parsePauseDuration(QString::fromUtf8(line))) {
        if (duration->count() < 1 || duration->count() > 24 * 3600) std::abort();
    }
    return 0;
}
