#include "app/audio/LevelReadout.h"
#include "app/shell/StatusItem.h"

#include "app/audio/AudioMonitor.h"
#include "app/platform/PlatformTexts.h"
#include "app/platform/desktop/DesktopColorScheme.h"
#include "app/platform/desktop/TrayWatcher.h"
#include "app/schedule/ListeningPause.h"
#include "app/settings/Settings.h"
#include "app/shell/StatusIcon.h"
#include "app/ui/style/Theme.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace hushnow {

StatusItem::StatusItem(Settings& settings, AudioMonitor& monitor, QObject* parent)
    : QObject(parent),
      settings_(settings),
      monitor_(monitor),
      tray_(std::make_unique<QSystemTrayIcon>()),
      colorScheme_(std::make_unique<DesktopColorScheme>()),
      pacer_(readoutIntervalMs, AudioMonitor::publishingIntervalMs),
      // Qt makes the same test, once, when it picks the kind of tray icon.
      exportsMenu_(TrayWatcher::statusNotifierHostRegistered(QDBusConnection::sessionBus())) {
    connect(tray_.get(), &QSystemTrayIcon::activated, this, &StatusItem::onActivated);
    connect(colorScheme_.get(), &DesktopColorScheme::schemeChanged, this, [this] {
        followColorScheme();
        refresh();
    });
    readoutTimer_.setInterval(readoutIntervalMs);
    connect(&readoutTimer_, &QTimer::timeout, this, &StatusItem::onReadoutTimer);
    connect(&monitor_, &AudioMonitor::published, this, &StatusItem::onPublished);
    trayLookTimer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&trayLookTimer_, &QTimer::timeout, this, &StatusItem::lookAtTray);
    // A screen coming, going or changing may move the tray or change its scale.
    const auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &StatusItem::lookAtTraySoon);
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &StatusItem::lookAtTraySoon);
    };
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        lookAtTraySoon();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &StatusItem::lookAtTraySoon);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &StatusItem::lookAtTraySoon);
    tooltipTimer_.setSingleShot(true);
    connect(&tooltipTimer_, &QTimer::timeout, this, &StatusItem::applyTooltip);
}

StatusItem::~StatusItem() = default;

void StatusItem::show() {
    refresh();
    tray_->show();
    lookAtTraySoon();
}

void StatusItem::startReadoutTimer() {
    followingTicks_ = false;
    readoutTimer_.start(readoutIntervalMs);
}

void StatusItem::onPublished() {
    if (!readoutTimer_.isActive()) return;  // not started, or stopped
    if (!followingTicks_) {
        followingTicks_ = true;
        pacer_.restart();
    }
    // The timer now only notices the ticks stopping (the monitor paused).
    readoutTimer_.start(2 * readoutIntervalMs + AudioMonitor::publishingIntervalMs);
    if (pacer_.tick()) refresh();
}

void StatusItem::onReadoutTimer() {
    if (followingTicks_) {
        followingTicks_ = false;
        readoutTimer_.start(readoutIntervalMs);
    }
    refresh();
}

void StatusItem::lookAtTraySoon() {
    unchangedLooks_ = 0;
    trayLookTimer_.start(trayLookSettlingMs);
    QTimer::singleShot(0, this, &StatusItem::lookAtTray);
}

QString StatusItem::symbolName(const MonitorStatus& status, bool isTriggered, bool pausedForAWhile) {
    switch (status.kind()) {
        case MonitorStatus::Kind::stopped:
            return pausedForAWhile ? QStringLiteral("pause.circle") : QStringLiteral("ear");
        case MonitorStatus::Kind::running:
            return isTriggered ? QStringLiteral("hand.raised.fill") : QStringLiteral("ear.and.waveform");
        case MonitorStatus::Kind::permissionDenied:
        case MonitorStatus::Kind::failed:
        case MonitorStatus::Kind::serverRestarting:
        case MonitorStatus::Kind::interrupted:
            break;
    }
    return QStringLiteral("ear.trianglebadge.exclamationmark");
}

LevelReadout StatusItem::trayReadout(const Settings& settings, const AudioMonitor& monitor) {
    return LevelReadout::room(monitor.snapshot(), settings);
}

std::optional<QString> StatusItem::readoutText(const Settings& settings, const AudioMonitor& monitor) {
    if (!settings.showLevelInMenuBar() || !monitor.status().isRunning()) return std::nullopt;
    const LevelReadout room = LevelReadout::room(monitor.snapshot(), settings);
    if (settings.usesRelativeDisplay()) return QLatin1Char(' ') + room.text(LevelReadout::Form::compact);
    if (settings.showThresholdInMenuBar())
        return QLatin1Char(' ') + room.text(LevelReadout::Form::bare) + QStringLiteral("  thr ") +
               LevelReadout::level(settings.thresholdDb(), settings).text(LevelReadout::Form::withUnit);
    return QLatin1Char(' ') + room.text(LevelReadout::Form::withUnit);
}

QString StatusItem::tooltipTitle() {
    const QString keys = PlatformTexts::advertisedShortcut();
    return keys.isEmpty() ? QStringLiteral("HushNow") : QStringLiteral("HushNow  ·  ") + keys;
}

void StatusItem::setExportedMenu(QMenu* menu) { tray_->setContextMenu(menu); }

bool StatusItem::isInTray() const { return QSystemTrayIcon::isSystemTrayAvailable() && tray_->isVisible(); }

QRect StatusItem::geometry() const { return tray_->geometry(); }

void StatusItem::refresh() {
    const QString pauseText = pause_ ? pause_->statusText() : QString();
    const QString symbol = symbolName(monitor_.status(), monitor_.isTriggered(), !pauseText.isEmpty());
    bool symbolChanged = false;
    if (symbol != lastStatusSymbol_) {
        lastStatusSymbol_ = symbol;
        symbolImage_ = StatusIcon::symbol(symbol, ink());
        ++symbolImagesBuilt_;
        symbolChanged = true;
    }

    if (!symbolImage_) {
        // Nothing to draw a symbol with: at least say who we are.
        if (symbolChanged || shownNumber_ != QLatin1String("HN")) {
            shownNumber_ = QStringLiteral("HN");
            install(StatusIcon::initials(ink()));
        }
        setTooltip(tooltipTitle());
        return;
    }

    // While the sign is up the icon shows the raised hand, not the number.
    const bool signUp = monitor_.isTriggered();
    if (const std::optional<QString> readout = signUp ? std::nullopt : readoutText(settings_, monitor_)) {
        const bool isOver = monitor_.snapshot().isOver;
        if (*readout == lastStatusTitle_ && isOver == lastStatusOver_) return;
        const bool overChanged = isOver != lastStatusOver_;
        lastStatusTitle_ = *readout;
        lastStatusOver_ = isOver;
        ++titlesBuilt_;
        // Texts that differ only in decimals show the same number: keep the icon.
        const QString number = trayReadout(settings_, monitor_).compactNumber();
        if (number != shownNumber_ || overChanged) {
            shownNumber_ = number;
            const int side = iconPlace_.isEmpty() ? 0 : std::min(iconPlace_.width(), iconPlace_.height());
            install(StatusIcon::number(number, isOver ? overInk() : ink(), side, iconPixelRatio_, isOver));
        }
        setTooltip(tooltipTitle() + QLatin1Char('\n') + readout->trimmed());
        return;
    }

    // Paused for a while: the tooltip says until when.
    const QString title = pauseText.isEmpty() ? tooltipTitle() : tooltipTitle() + QLatin1Char('\n') + pauseText;
    if (!lastStatusTitle_.isEmpty()) {
        lastStatusTitle_.clear();
        shownNumber_.clear();
        install(*symbolImage_);
        setTooltip(title);
    } else if (symbolChanged || !shownNumber_.isEmpty()) {
        shownNumber_.clear();
        install(*symbolImage_);
        setTooltip(title);
    } else {
        // The shortcut's reach may become known after the first refresh.
        setTooltip(title);
    }
}

void StatusItem::install(const QIcon& icon) {
    icon_ = icon;
    tray_->setIcon(icon);
    ++iconsInstalled_;
}

void StatusItem::setTooltip(const QString& text) {
    pendingTooltip_ = text;
    if (tray_->toolTip() == text) {
        tooltipTimer_.stop();
        return;
    }
    // What HushNow is doing shows at once; a new readout line waits until the
    // last change is tooltipIntervalMs old, since a tray may fetch the whole
    // tooltip again at every change.
    const bool sameTitle = tray_->toolTip().section(QLatin1Char('\n'), 0, 0) == text.section(QLatin1Char('\n'), 0, 0);
    const qint64 since = tooltipChanged_.isValid() ? tooltipChanged_.elapsed() : tooltipIntervalMs;
    if (!sameTitle || since >= tooltipIntervalMs) {
        applyTooltip();
    } else if (!tooltipTimer_.isActive()) {
        tooltipTimer_.start(static_cast<int>(tooltipIntervalMs - since));
    }
}

void StatusItem::applyTooltip() {
    tooltipTimer_.stop();
    if (tray_->toolTip() == pendingTooltip_) return;
    tray_->setToolTip(pendingTooltip_);
    tooltipChanged_.start();
}

// Each ink comes with a thin halo of the opposite lightness, so that it
// still reads where the tray's colour was guessed wrong.
QColor StatusItem::ink() const { return lightTray_ ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xf4, 0xf4, 0xf4); }

QColor StatusItem::overInk() const {
    return Theme::color(ThemeColor::red, lightTray_ ? Theme::lightPalette() : Theme::darkPalette());
}

double StatusItem::devicePixelRatio(const QRect& icon) {
    QScreen* screen = icon.isEmpty() ? nullptr : QGuiApplication::screenAt(icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

void StatusItem::followColorScheme() {
    const DesktopColorScheme::Scheme scheme = colorScheme_->scheme();
    if (scheme == DesktopColorScheme::Scheme::unknown || !tray_->geometry().isEmpty()) return;
    const bool light = scheme == DesktopColorScheme::Scheme::light;
    if (light == lightTray_) return;
    lightTray_ = light;
    lastStatusSymbol_.clear();
    lastStatusTitle_.clear();
    shownNumber_.clear();
}

void StatusItem::lookAtTray() {
    // Only an X11 tray says where the icon is, and only there can the
    // screen be read; elsewhere the desktop's colour scheme tells.
    const QRect icon = tray_->geometry();
    const double pixelRatio = devicePixelRatio(icon);
    if (icon != iconPlace_ || pixelRatio != iconPixelRatio_) {
        // The number is drawn for the icon's size and scale: again, with the
        // next refresh.
        iconPlace_ = icon;
        iconPixelRatio_ = pixelRatio;
        shownNumber_.clear();
        lastStatusTitle_.clear();
        unchangedLooks_ = 0;
        trayLookTimer_.start(trayLookSettlingMs);
    } else if (++unchangedLooks_ == 5) {
        trayLookTimer_.start(trayLookSettledMs);
    }
    if (icon.isEmpty() || !tray_->isVisible()) {
        sampledAt_ = QRect();  // a tray that comes back may look different
        followColorScheme();
        return;
    }
    if (icon == sampledAt_) return;
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen) return;
    sampledAt_ = icon;
    // A corner of the icon's square, which the icon never draws on. The
    // screen is read in its own coordinates, which start at its top left.
    const QPoint onScreen = icon.topLeft() - screen->geometry().topLeft();
    const QImage corner = screen->grabWindow(0, onScreen.x(), onScreen.y(), 1, 1).toImage();
    if (corner.isNull()) return;
    const bool light = corner.pixelColor(0, 0).lightnessF() > 0.6;
    if (light == lightTray_) return;
    lightTray_ = light;
    // Everything is drawn again in the other ink.
    lastStatusSymbol_.clear();
    lastStatusTitle_.clear();
    shownNumber_.clear();
}

void StatusItem::onActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Context:
            emit menuRequested();
            return;
        case QSystemTrayIcon::Trigger:
            emit clicked();
            return;
        // The first click of a double click has already toggled the popover.
        case QSystemTrayIcon::DoubleClick:
        case QSystemTrayIcon::MiddleClick:
        case QSystemTrayIcon::Unknown:
            return;
    }
}

}  // namespace hushnow
