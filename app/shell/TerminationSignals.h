#pragma once

#include <QObject>

class QSocketNotifier;

namespace hushnow {

// Ends the program the orderly way (quitting the event loop, so listening
// stops and the settings are left as they should be) when the session ends
// or the user presses Ctrl+C in a terminal: SIGTERM, SIGINT and SIGHUP.
// One per process, made after the application object.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    static void handle(int signal);
    void received();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace hushnow
