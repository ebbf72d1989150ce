#pragma once

#include "app/overlay/Chime.h"
#include "app/overlay/OverlaySource.h"
#include "app/platform/Clock.h"

#include <QObject>
#include <QRect>

#include <memory>
#include <vector>

class QScreen;

namespace hushnow {

class OverlayWindow;
class Settings;
class X11StackingWatch;

// Puts the sign up and takes it down: one window per display the settings
// choose (see ScreenChoice), faded in over 0.25 s and out
// over 0.4 s, with the optional chime, rebuilt when the displays change while
// it is up. It does not watch the trigger; the application calls show() and
// hide() from the monitor's trigger hook, and flash() to try the sign out.
// Main thread only.
class OverlayController : public QObject {
    Q_OBJECT

public:
    // A null chime plays the desktop's event sound.
    OverlayController(Settings& settings, OverlaySource source, std::unique_ptr<Chime> chime = nullptr,
                      const Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~OverlayController() override;

    static constexpr int fadeInMs = 250;
    static constexpr int fadeOutMs = 400;

    // Whether the sign is logically up: true from the start of show(), false
    // from the start of hide(), even while the fade-out still runs.
    bool isVisible() const { return isVisible_; }

    // The windows of the sign now up (empty while hidden); windows fading out
    // are no longer among them.
    std::vector<OverlayWindow*> windows() const;

    // Builds fresh windows for the displays and fades them in, then plays the
    // chime when the settings ask for it. Nothing while already up.
    void show();
    // Takes the sign down, fading when `animated`. Nothing while hidden.
    void hide(bool animated);
    // Shows the sign and takes it down after `seconds`, unless the room has
    // meanwhile triggered for real. An earlier flash is not cancelled.
    void flash(double seconds);

private:
    void buildWindows();
    void watchScreen(QScreen* screen);
    void displaysChanged();
    // Whether the windows up are the ones buildWindows() would build now.
    bool coversTheChosenScreens() const;

    Settings& settings_;
    OverlaySource source_;
    std::unique_ptr<Chime> chime_;
    const Clock& clock_;
    std::vector<std::unique_ptr<OverlayWindow>> windows_;
    std::vector<QRect> builtFor_;                 // each window's display geometry when it was built
    std::unique_ptr<X11StackingWatch> stacking_;  // while the sign is up
    bool isVisible_ = false;
    bool rebuildQueued_ = false;
};

}  // namespace hushnow
