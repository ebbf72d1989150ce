#include "app/shell/UnrefusableQuit.h"

#include <QCoreApplication>
#include <QEvent>

namespace hushnow {

UnrefusableQuit::UnrefusableQuit(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

UnrefusableQuit::~UnrefusableQuit() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool UnrefusableQuit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
    // Leaves every event loop, a dialog's too, without asking the windows;
    // the work of ending (the lesson, the settings) follows on aboutToQuit.
    QCoreApplication::exit(0);
    return true;
}

}  // namespace hushnow
