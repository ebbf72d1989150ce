/*
 * Queues calls to run on the main thread against the context object; failure reports use that same
 * queue.
 */
#include "app/platform/MainThreadRelay.h"

#include <QMetaObject>

#include <utility>

namespace hushnow {

MainThreadRelay::MainThreadRelay() : context_(std::make_unique<QObject>()) {}

MainThreadRelay::~MainThreadRelay() = default;

void MainThreadRelay::setOwner(QObject* owner, FailureHandler handler) {
    owner_ = owner;
    handler_ = std::move(handler);
}

void MainThreadRelay::postFailure(std::string reason) {
    post([this, reason = std::move(reason)] {
        // Checked only when the call runs on the main thread, because the owner may have gone
        // meanwhile.
        if (owner_ && handler_) handler_(reason);
    });
}

void MainThreadRelay::post(std::function<void()> call) {
    QMetaObject::invokeMethod(context_.get(), std::move(call), Qt::QueuedConnection);
}

}  // namespace hushnow
