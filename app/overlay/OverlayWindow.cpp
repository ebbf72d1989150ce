/*
 * Builds one display's window of the sign around an OverlayView child that always fills it, and
 * fades the window's opacity with one property animation that is reused for every fade. keepOnTop
 * raises the window again when asked, and fadeTo starts each fade from whatever opacity the window
 * has at that moment.
 */
#include "app/overlay/OverlayWindow.h"

#include "app/overlay/OverlayView.h"
#include "app/settings/Settings.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScreen>

namespace hushnow {

OverlayWindow::OverlayWindow(QScreen* screen, Settings& settings, const OverlaySource& source, const Clock& clock)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      view_(new OverlayView(settings, source, clock, this)),
      screen_(screen),
      fade_(new QPropertyAnimation(this, "windowOpacity", this)) {
    setWindowTitle(QStringLiteral("HushNow"));
    // Screen readers announce the sign by its message.
    setAccessibleName(settings.overlayMessage());
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // The sign coming and going never ends the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    // A null screen leaves the window with Qt's default screen and geometry; otherwise the window
    // takes the whole display's rectangle.
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    // The view is sized here and again in resizeEvent, so it covers the window whatever its size.
    view_->setGeometry(rect());
}

void OverlayWindow::keepOnTop() {
    // The platform cannot change while the process runs, so its name is looked up once.
    static const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (onX11 && isVisible()) raise();
}

void OverlayWindow::fadeTo(double opacity, int milliseconds) {
    // Stopping first means a fade asked for mid-way starts where the last one stopped: with linear
    // easing, a fade-out asked for halfway through a 0 to 1 fade-in starts at 0.5.
    fade_->stop();
    fade_->setDuration(milliseconds);
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(opacity);
    fade_->start();
}

void OverlayWindow::stopFade() { fade_->stop(); }

void OverlayWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
}

}  // namespace hushnow
