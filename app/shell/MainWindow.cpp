/*
 * Keeps the main window's position and size across runs. restoreFrame() sets a centred first size
 * and then applies any saved geometry. Each move or resize restarts a single-shot timer, and its
 * timeout writes the geometry through saveFrame(). While restoring_ is set, the moves and resizes
 * caused by restoreFrame() itself start no save. A close either becomes a minimise, when
 * keepOnClose_ says so, or saves the frame at once and emits closing().
 */
#include "app/shell/MainWindow.h"

#include "app/settings/Preferences.h"
#include "app/shell/MainView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace hushnow {

MainWindow::MainWindow(Preferences& preferences, MainView* view, QWidget* parent)
    : QMainWindow(parent), preferences_(preferences), view_(view) {
    setWindowTitle(QStringLiteral("HushNow"));
    setObjectName(QString::fromLatin1(frameKey));
    setCentralWidget(view_);
    frameSave_.setSingleShot(true);
    frameSave_.setInterval(frameSaveDelayMs);
    connect(&frameSave_, &QTimer::timeout, this, &MainWindow::saveFrame);
}

void MainWindow::restoreFrame() {
    restoring_ = true;
    QSize size(initialWidth, initialHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A small screen gets a smaller window, but never below what the tabs need.
        const QRect available = screen->availableGeometry();
        // On an available area of 1280 × 800 the first size becomes 1040 × 800, then grows back up
        // to the minimum size hint wherever that is larger.
        size = size.boundedTo(available.size()).expandedTo(minimumSizeHint());
        resize(size);
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        resize(size);
    }
    if (const auto saved = preferences_.text(frameKey))
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*saved)));
    restoring_ = false;
}

void MainWindow::saveFrame() {
    // Stopping the timer keeps a pending save from writing a second time after a direct call.
    frameSave_.stop();
    preferences_.setText(frameKey, saveGeometry().toBase64().toStdString());
}

void MainWindow::frameChanged() {
    if (!restoring_ && isVisible()) frameSave_.start();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (keepOnClose_ && keepOnClose_()) {
        event->ignore();
        showMinimized();
        return;
    }
    // Saved at once rather than waiting on the timer.
    if (isVisible()) saveFrame();
    emit closing();
    QMainWindow::closeEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    frameChanged();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    frameChanged();
}

}  // namespace hushnow
