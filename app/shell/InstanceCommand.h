#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <optional>

namespace hushnow {

// What a later launch asks of the running HushNow through the single-instance
// socket: one line each way. The request is a verb, and for a pause its
// length in seconds ("pause 600\n"); the answer is "ok" or "error" and one
// line of text ("ok Paused until 10:45\n"). Anything else is not ours.
struct InstanceCommand {
    enum class Verb { reopen, pause, pauseLesson, resume, start, stop, status };

    // Requests and answers are never longer than this, newline included.
    static constexpr int longestLine = 256;

    Verb verb = Verb::reopen;
    std::chrono::seconds duration{0};  // for pause: 1 s ... one day

    QByteArray request() const;
    // A received line, newline included; none unless it is exactly a request.
    static std::optional<InstanceCommand> parse(QByteArrayView line);

    friend bool operator==(const InstanceCommand&, const InstanceCommand&) = default;
};

struct InstanceAnswer {
    bool ok = false;
    QString text;  // one line; newlines and control characters become spaces

    QByteArray line() const;
    static std::optional<InstanceAnswer> parse(QByteArrayView line);
};

}  // namespace hushnow
