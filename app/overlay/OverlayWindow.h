#pragma once

#include "app/overlay/OverlaySource.h"
#include "app/platform/Clock.h"

#include <QPointer>
#include <QScreen>
#include <QWidget>

class QPropertyAnimation;

namespace hushnow {

class OverlayView;
class Settings;

// One display's window of the sign: borderless, covering the whole display,
// above every other window, letting mouse clicks through to what lies below
// and never taking the keyboard. On X11 it bypasses the window manager (so
// no manager places, decorates or focuses it), so its controller raises it
// again whenever another window is put above it.
// Its background is transparent where the view leaves it so; without a
// compositing manager X11 shows it opaque.
class OverlayWindow : public QWidget {
    Q_OBJECT

public:
    OverlayWindow(QScreen* screen, Settings& settings, const OverlaySource& source,
                  const Clock& clock = Clock::system());

    OverlayView* view() const { return view_; }
    QScreen* targetScreen() const { return screen_; }

    // Puts the window above all others again (X11 only; other platforms keep
    // a stays-on-top window there themselves).
    void keepOnTop();

    // Fades the window's opacity from where it is to `opacity`.
    void fadeTo(double opacity, int milliseconds);
    void stopFade();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    OverlayView* view_;
    QPointer<QScreen> screen_;
    QPropertyAnimation* fade_;
};

}  // namespace hushnow
