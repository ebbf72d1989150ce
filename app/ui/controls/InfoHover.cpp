/*
 * Installs itself as an event filter on its target, which is also its parent. Enter, press and
 * touch events on the target put its texts into the hint, and leave events take them out.
 */
#include "app/ui/controls/InfoHover.h"

#include "app/ui/controls/InfoHint.h"

#include <QEvent>
#include <QWidget>

namespace hushnow {

InfoHover::InfoHover(QWidget* target, InfoHint* hint, QString title, QString detail)
    : QObject(target), hint_(hint), title_(std::move(title)), detail_(std::move(detail)) {
    target->installEventFilter(this);
}

void InfoHover::enter() {
    if (hint_) hint_->set(title_, detail_);
}

void InfoHover::leave() {
    // Only the titles are compared: if another control has set a different title in the meantime,
    // that hint stays.
    if (hint_ && hint_->title() == title_) hint_->clear();
}

bool InfoHover::eventFilter(QObject* watched, QEvent* event) {
    // Only events of the target are acted on, and every event is passed on unfiltered.
    if (watched == parent()) {
        // A pen or a finger has no hover: a tap shows the help too.
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::TouchBegin)
            enter();
        else if (event->type() == QEvent::Leave)
            leave();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace hushnow
