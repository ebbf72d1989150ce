/*
 * Answers the single-instance commands and reports the listening state for them, reading the
 * monitor, the listening pause and the settings. Any change signalled by those three recomputes
 * whether the sign is up. signWentUp() or signWentDown() fires only when that value flips, while
 * stateChanged() fires on every such signal. perform() maps each InstanceCommand verb to a pause
 * action and an answer made of a success flag and one line of text.
 */
#include "app/shell/RemoteControl.h"

#include "app/audio/AudioMonitor.h"
#include "app/audio/LevelReadout.h"
#include "app/schedule/ListeningPause.h"
#include "app/settings/Settings.h"

namespace hushnow {

RemoteControl::RemoteControl(AudioMonitor& monitor, ListeningPause& pause, Settings& settings, QObject* parent)
    : QObject(parent), monitor_(monitor), pause_(pause), settings_(settings) {
    connect(&monitor_, &AudioMonitor::statusChanged, this, &RemoteControl::follow);
    connect(&monitor_, &AudioMonitor::isTriggeredChanged, this, &RemoteControl::follow);
    connect(&pause_, &ListeningPause::changed, this, &RemoteControl::follow);
    connect(&settings_, &Settings::showSignChanged, this, &RemoteControl::follow);
    // Seeded from the current state, so the first follow() compares against the real state rather
    // than against false.
    signUp_ = isSignUp();
}

void RemoteControl::follow() {
    const bool up = isSignUp();
    if (up != signUp_) {
        signUp_ = up;
        if (up)
            emit signWentUp();
        else
            emit signWentDown();
    }
    emit stateChanged();
}

bool RemoteControl::isListening() const { return monitor_.status().isRunning(); }

// A pause counts only while the monitor is not running, so a running monitor always reads as
// listening.
bool RemoteControl::isPaused() const { return pause_.isPaused() && !isListening(); }

QString RemoteControl::pausedUntil() const {
    if (!isPaused() || !pause_.until()) return {};
    const QDateTime until = *pause_.until();
    // Converted to the offset local time has at that instant, so the ISO text carries the local
    // offset, such as +02:00.
    return until.toOffsetFromUtc(until.toLocalTime().offsetFromUtc()).toString(Qt::ISODate);
}

bool RemoteControl::isSignUp() const { return isListening() && monitor_.isTriggered() && settings_.showSign(); }

QString RemoteControl::roomLevelText() const {
    if (!isListening()) return {};
    return LevelReadout::level(monitor_.snapshot().envelopeDb, settings_).text(LevelReadout::Form::withUnit);
}

double RemoteControl::roomLevel() const {
    // -120 stands for "no level", used when not listening or when the readout has no number.
    if (!isListening()) return -120;
    return LevelReadout::level(monitor_.snapshot().envelopeDb, settings_).number().value_or(-120);
}

QString RemoteControl::statusLine() const {
    QString state;
    const MonitorStatus& status = monitor_.status();
    if (status.isRunning()) {
        state = QStringLiteral("listening, room ") + roomLevelText();
    } else if (isPaused() && pause_.until()) {
        state = pause_.statusText().toLower();
    } else {
        switch (status.kind()) {
            case MonitorStatus::Kind::permissionDenied:
                state = QStringLiteral("not listening: microphone access denied");
                break;
            case MonitorStatus::Kind::failed:
                state = QStringLiteral("not listening: ") + QString::fromStdString(status.message());
                break;
            case MonitorStatus::Kind::serverRestarting:
                state = QStringLiteral("waiting for the sound server");
                break;
            case MonitorStatus::Kind::interrupted:
                // Meant to listen, hearing nothing: which device went, or the server stalled.
                state = QStringLiteral("not hearing anything: ") + QString::fromStdString(status.message());
                break;
            default:
                state = QStringLiteral("paused");
        }
    }
    // Only the listening branch can end in "sign up", because isSignUp() needs the monitor
    // running; e.g. "waiting for the sound server, sign down".
    return state + (isSignUp() ? QStringLiteral(", sign up") : QStringLiteral(", sign down"));
}

InstanceAnswer RemoteControl::perform(const InstanceCommand& command) {
    using Verb = InstanceCommand::Verb;
    switch (command.verb) {
        case Verb::reopen:
        case Verb::status:
            // Reopen is answered with the status line as well.
            return {true, statusLine()};
        case Verb::pause:
            // Zero or negative durations are refused before the pause is touched.
            if (command.duration.count() <= 0) return {false, QStringLiteral("a pause needs a duration")};
            pause_.pauseFor(command.duration);
            return {true, pause_.statusText()};
        case Verb::pauseLesson:
            if (!pause_.pauseForLesson()) return {false, QStringLiteral("no lesson of the timetable is going on")};
            return {true, pause_.statusText()};
        case Verb::resume:
        case Verb::start:
            pause_.resume();
            // Counts as success only if the monitor reports running right after resume();
            // otherwise the status line says why.
            if (isListening()) return {true, QStringLiteral("listening")};
            return {false, statusLine()};
        case Verb::stop:
            pause_.pauseUntilResumed();
            return {true, QStringLiteral("paused")};
    }
    // Reached only for a verb value outside the cases above.
    return {false, QStringLiteral("unknown request")};
}

}  // namespace hushnow
