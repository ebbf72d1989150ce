#include "app/overlay/OverlayController.h"

#include "app/overlay/CanberraChime.h"
#include "app/overlay/OverlayWindow.h"
#include "app/overlay/ScreenChoice.h"
#include "app/overlay/X11StackingWatch.h"
#include "app/settings/Settings.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <utility>

namespace hushnow {
namespace {

// Windows taken down with a fade: kept alive by the fade until it ends, then
// closed and destroyed together with it. Destroyed early with the controller.
class FadeOut final : public QParallelAnimationGroup {
public:
    FadeOut(std::vector<std::unique_ptr<OverlayWindow>> windows, int milliseconds, QObject* parent)
        : QParallelAnimationGroup(parent), windows_(std::move(windows)) {
        for (const auto& window : windows_) {
            window->stopFade();
            auto* animation = new QPropertyAnimation(window.get(), "windowOpacity", this);
            animation->setDuration(milliseconds);
            animation->setStartValue(window->windowOpacity());
            animation->setEndValue(0.0);
        }
        connect(this, &QAbstractAnimation::finished, this, [this] {
            windows_.clear();
            deleteLater();
        });
    }

    ~FadeOut() override {
        stop();
        clear();  // the animations, before the windows they animate
        windows_.clear();
    }

private:
    std::vector<std::unique_ptr<OverlayWindow>> windows_;
};

}  // namespace

OverlayController::OverlayController(Settings& settings, OverlaySource source, std::unique_ptr<Chime> chime,
                                     const Clock& clock, QObject* parent)
    : QObject(parent),
      settings_(settings),
      source_(std::move(source)),
      chime_(chime ? std::move(chime) : std::make_unique<CanberraChime>()),
      clock_(clock) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watchScreen(screen);
            displaysChanged();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &OverlayController::displaysChanged);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &OverlayController::displaysChanged);
        for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    }
}

OverlayController::~OverlayController() = default;

std::vector<OverlayWindow*> OverlayController::windows() const {
    std::vector<OverlayWindow*> list;
    list.reserve(windows_.size());
    for (const auto& window : windows_) list.push_back(window.get());
    return list;
}

void OverlayController::watchScreen(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &OverlayController::displaysChanged);
}

void OverlayController::show() {
    if (isVisible_) return;
    isVisible_ = true;
    buildWindows();
    std::vector<WId> ids;
    for (const auto& window : windows_) {
        window->setWindowOpacity(0);
        window->show();
        window->keepOnTop();
        window->fadeTo(1, fadeInMs);
        ids.push_back(window->winId());
    }
    // Raised again only when another window may have covered it.
    stacking_ = std::make_unique<X11StackingWatch>(std::move(ids));
    connect(stacking_.get(), &X11StackingWatch::windowPutAbove, this, [this] {
        for (const auto& window : windows_) window->keepOnTop();
    });
    if (settings_.playChimeOnTrigger()) chime_->play();
}

void OverlayController::hide(bool animated) {
    if (!isVisible_) return;
    isVisible_ = false;
    stacking_.reset();
    std::vector<std::unique_ptr<OverlayWindow>> taken = std::move(windows_);
    windows_.clear();
    if (!animated || taken.empty()) return;  // destroying a window takes it off the screen
    auto* fade = new FadeOut(std::move(taken), fadeOutMs, this);
    fade->start();
}

void OverlayController::flash(double seconds) {
    show();
    const double ms = std::isfinite(seconds) && seconds > 0 ? seconds * 1000 : 0;
    QTimer::singleShot(static_cast<int>(std::lround(std::min(ms, 2.0e9))), this, [this] {
        const bool triggered = source_.isTriggered && source_.isTriggered();
        if (!triggered) hide(true);
    });
}

void OverlayController::buildWindows() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const ScreenChoice::Targets targets = ScreenChoice::resolve(settings_, screens, QGuiApplication::primaryScreen());
    std::vector<std::unique_ptr<OverlayWindow>> built;
    built.reserve(targets.screens.size());
    builtFor_.clear();
    for (int index : targets.screens) {
        built.push_back(std::make_unique<OverlayWindow>(screens.at(index), settings_, source_, clock_));
        builtFor_.push_back(screens.at(index)->geometry());
    }
    windows_ = std::move(built);
}

bool OverlayController::coversTheChosenScreens() const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const ScreenChoice::Targets targets = ScreenChoice::resolve(settings_, screens, QGuiApplication::primaryScreen());
    if (targets.screens.size() != windows_.size()) return false;
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        const QScreen* screen = screens.at(targets.screens[i]);
        if (windows_[i]->targetScreen() != screen || builtFor_[i] != screen->geometry()) return false;
    }
    return true;
}

// Several signals arrive for one change of the arrangement (a display added,
// the others moved, the primary changed): they make one rebuild, run from the
// event loop right after them, once Qt has finished moving its windows. A
// change that leaves the chosen screens as they were (another display
// plugged in next to a chosen projector) leaves the sign alone.
void OverlayController::displaysChanged() {
    if (!isVisible_ || rebuildQueued_) return;
    rebuildQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            rebuildQueued_ = false;
            if (!isVisible_ || coversTheChosenScreens()) return;
            hide(false);
            show();
        },
        Qt::QueuedConnection);
}

}  // namespace hushnow
