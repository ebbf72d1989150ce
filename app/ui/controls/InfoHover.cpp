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
    if (hint_ && hint_->title() == title_) hint_->clear();
}

bool InfoHover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Enter)
            enter();
        else if (event->type() == QEvent::Leave)
            leave();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace hushnow
