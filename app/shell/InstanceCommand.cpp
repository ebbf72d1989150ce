/*
 * Encodes and decodes the one-line messages exchanged with the running instance. A shared verb
 * table maps enum values to words in both directions. A common body check enforces the newline
 * ending, the length limit and the absence of embedded newlines or NULs before either kind of line
 * is read. Answers are flattened to one line and cut to the length limit on a UTF-8 character
 * boundary.
 */
#include "app/shell/InstanceCommand.h"

#include <array>
#include <utility>

namespace hushnow {
namespace {

constexpr long long longestPauseSeconds = 24 * 3600;

constexpr std::array<std::pair<InstanceCommand::Verb, const char*>, 7> verbs{{
    {InstanceCommand::Verb::reopen, "reopen"},
    {InstanceCommand::Verb::pause, "pause"},
    {InstanceCommand::Verb::pauseLesson, "pause-lesson"},
    {InstanceCommand::Verb::resume, "resume"},
    {InstanceCommand::Verb::start, "start"},
    {InstanceCommand::Verb::stop, "stop"},
    {InstanceCommand::Verb::status, "status"},
}};

// Without its newline, or none when it does not end in one or is too long.
std::optional<QByteArrayView> body(QByteArrayView line) {
    // At least one character plus the newline, and at most longestLine bytes in all.
    if (line.size() < 2 || line.size() > InstanceCommand::longestLine || !line.endsWith('\n')) return std::nullopt;
    line.chop(1);
    if (line.contains('\n') || line.contains('\0')) return std::nullopt;
    return line;
}

}  // namespace

QByteArray InstanceCommand::request() const {
    for (const auto& [v, name] : verbs)
        if (v == verb) {
            QByteArray line(name);
            // A pause carries its length in seconds: 10 minutes gives "pause 600".
            if (verb == Verb::pause) line += ' ' + QByteArray::number(static_cast<qlonglong>(duration.count()));
            return line + '\n';
        }
    // Reached only for a verb missing from the table.
    return {};
}

std::optional<InstanceCommand> InstanceCommand::parse(QByteArrayView line) {
    const std::optional<QByteArrayView> text = body(line);
    if (!text) return std::nullopt;
    const qsizetype space = text->indexOf(' ');
    const QByteArrayView name = space < 0 ? *text : text->first(space);
    for (const auto& [verb, verbName] : verbs) {
        if (name != QByteArrayView(verbName)) continue;
        InstanceCommand command{verb, {}};
        if (verb != Verb::pause) {
            // Verbs other than pause take no argument, so a trailing space or word rejects the
            // line.
            if (space >= 0) return std::nullopt;
            return command;
        }
        if (space < 0) return std::nullopt;
        const QByteArrayView digits = text->sliced(space + 1);
        // Plain digits only: no sign, no spaces, no leading zeros, at most a day.
        if (digits.isEmpty() || digits.size() > 5 || digits.front() == '0') return std::nullopt;
        long long seconds = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            seconds = seconds * 10 + (c - '0');
        }
        if (seconds > longestPauseSeconds) return std::nullopt;
        command.duration = std::chrono::seconds(seconds);
        return command;
    }
    return std::nullopt;
}

QByteArray InstanceAnswer::line() const {
    QString oneLine = text;
    for (QChar& c : oneLine)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u' ';
    QByteArray bytes = (ok ? QByteArrayLiteral("ok") : QByteArrayLiteral("error"));
    if (!oneLine.isEmpty()) bytes += ' ' + oneLine.toUtf8();
    // Cut on a character boundary so the far end never reads half a letter.
    const int room = InstanceCommand::longestLine - 1;
    if (bytes.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
        bytes.truncate(cut);
    }
    return bytes + '\n';
}

std::optional<InstanceAnswer> InstanceAnswer::parse(QByteArrayView line) {
    const std::optional<QByteArrayView> text = body(line);
    if (!text) return std::nullopt;
    for (const auto& [word, ok] : {std::pair{QByteArrayView("ok"), true}, std::pair{QByteArrayView("error"), false}}) {
        if (*text == word) return InstanceAnswer{ok, {}};
        // The word must be followed by a space, so "okay" is not read as "ok".
        if (text->startsWith(word) && text->size() > word.size() && text->at(word.size()) == ' ')
            return InstanceAnswer{ok, QString::fromUtf8(text->sliced(word.size() + 1))};
    }
    return std::nullopt;
}

}  // namespace hushnow
