/*
 * Tells whether a view is on screen by filtering events on the view and on its top-level window,
 * and emits changed only when that combined state flips. On a ParentChange, watchWindow moves the
 * second filter to the view's new window.
 */
#include "app/ui/controls/ScreenPresence.h"

#include <QEvent>
#include <QWidget>

namespace hushnow {

ScreenPresence::ScreenPresence(QWidget* view) : QObject(view), view_(view), onScreen_(isOnScreen(view)) {
    view_->installEventFilter(this);
    watchWindow();
}

bool ScreenPresence::isOnScreen(const QWidget* view) {
    return view && view->isVisible() && !(view->window()->windowState() & Qt::WindowMinimized);
}

void ScreenPresence::watchWindow() {
    QWidget* window = view_->window();
    if (window == window_) return;
    // When the view is its own window, its filter came from the constructor, and removing it here
    // would stop the view's own events.
    if (window_ && window_ != view_) window_->removeEventFilter(this);
    window_ = window;
    if (window != view_) window->installEventFilter(this);
}

void ScreenPresence::update() {
    const bool onScreen = isOnScreen(view_);
    if (onScreen == onScreen_) return;
    onScreen_ = onScreen;
    emit changed(onScreen);
}

bool ScreenPresence::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::WindowStateChange:
            if (watched == view_) watchWindow();
            if (watched == view_ || watched == window_) update();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace hushnow
