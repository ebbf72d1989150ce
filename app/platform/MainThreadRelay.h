#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

namespace hushnow {

// Carries reports from an engine's own threads to its owner on the main
// thread. Made on the main thread by the engine and destroyed with it; calls
// still queued then are dropped. The owner is held weakly: once it is gone,
// failure reports are dropped too.
class MainThreadRelay {
public:
    using FailureHandler = std::function<void(const std::string& reason)>;

    MainThreadRelay();
    ~MainThreadRelay();
    MainThreadRelay(const MainThreadRelay&) = delete;
    MainThreadRelay& operator=(const MainThreadRelay&) = delete;

    // Main thread.
    void setOwner(QObject* owner, FailureHandler handler);

    // Any thread (it allocates, so never from a steady-state audio callback).
    void postFailure(std::string reason);
    void post(std::function<void()> call);

private:
    std::unique_ptr<QObject> context_;  // lives on the main thread; queued calls run against it
    QPointer<QObject> owner_;           // read and written on the main thread only
    FailureHandler handler_;
};

}  // namespace hushnow
