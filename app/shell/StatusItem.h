#pragma once

#include "app/audio/LevelReadout.h"
#include "app/audio/MonitorStatus.h"
#include "app/ui/style/TickPacer.h"

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <optional>

namespace hushnow {

class AudioMonitor;
class DesktopColorScheme;
class ListeningPause;
class Settings;

// HushNow's icon in the system tray: the symbol of what the monitor is doing,
// or, while the level readout is on and the monitor listens, the readout's
// number in its place (red while the room is over the threshold). The tooltip
// names the program and its shortcut, and adds the whole readout while there
// is one.
//
// refresh() runs eight times a second and on every change of the monitor's
// status, its trigger and the readout switch; it compares with what it last
// drew and draws only what changed. While the monitor publishes, the eight
// refreshes come right after its publishing ticks (about one in four) rather
// than on a clock of their own; the readout timer then only watches for the
// ticks to stop. Main thread only.
class StatusItem : public QObject {
    Q_OBJECT
public:
    static constexpr int readoutIntervalMs = 125;
    static constexpr int tooltipIntervalMs = 400;
    // How often the tray is looked at while the icon's place may still be
    // settling (after show(), a new screen or a moved icon), and after that.
    static constexpr int trayLookSettlingMs = 1000;
    static constexpr int trayLookSettledMs = 10000;

    StatusItem(Settings& settings, AudioMonitor& monitor, QObject* parent = nullptr);
    ~StatusItem() override;

    // Puts the icon in the tray and draws it; starts the readout timer.
    void show();
    void startReadoutTimer();
    void refresh();

    // The symbol for a monitor state: "ear", "ear.and.waveform",
    // "hand.raised.fill" or "ear.trianglebadge.exclamationmark"; "pause.circle"
    // while stopped by a pause that ends by itself.
    static QString symbolName(const MonitorStatus& status, bool isTriggered, bool pausedForAWhile = false);
    // The pause whose deadline the icon and its tooltip show; none by default.
    void setPause(const ListeningPause* pause) { pause_ = pause; }
    // The readout for the monitor's latest level as the settings ask for it
    // (with a leading space), or none while it is off or the monitor is not
    // listening.
    static std::optional<QString> readoutText(const Settings& settings, const AudioMonitor& monitor);
    // The level the icon shows as a number.
    static LevelReadout trayReadout(const Settings& settings, const AudioMonitor& monitor);
    // "HushNow  ·  Ctrl+Alt+Shift+Super+Q", or "HushNow" where the shortcut
    // does not work from anywhere.
    static QString tooltipTitle();

    // Whether the tray is a StatusNotifierItem host (chosen once, at start,
    // as Qt chooses): such trays show only a menu the item exports.
    bool exportsMenu() const { return exportsMenu_; }
    // The menu the tray shows by itself (exported to StatusNotifierItem hosts).
    void setExportedMenu(QMenu* menu);

    // Looks at the tray behind the icon, where it has been placed, and draws
    // in dark ink on a light tray, in light ink on a dark one. Asking where
    // the icon is goes to the X server, so it is done on a slow timer of its
    // own: once a second until the icon's place has stayed the same for a few
    // seconds, then every ten seconds, and at once when screens change. Where
    // the tray gives no place (StatusNotifierItem trays), the desktop's colour
    // scheme decides: light ink for a dark scheme, dark ink for a light one.
    void lookAtTray();
    bool isTrayLight() const { return lightTray_; }

    // Whether a tray shows the icon (the tray's position is known then).
    bool isInTray() const;
    // Where the tray shows the icon, on the screen; empty where the tray does not say.
    QRect geometry() const;

    QSystemTrayIcon& trayIcon() { return *tray_; }
    const QIcon& icon() const { return icon_; }
    QString tooltip() const { return tray_->toolTip(); }

    // The caches, and what refresh() last did, for tests.
    const QString& lastStatusSymbol() const { return lastStatusSymbol_; }
    const QString& lastStatusTitle() const { return lastStatusTitle_; }
    bool lastStatusOver() const { return lastStatusOver_; }
    bool hasSymbolImage() const { return symbolImage_.has_value(); }
    // The number the icon shows in place of the symbol; empty while it shows the symbol.
    const QString& shownNumber() const { return shownNumber_; }
    int symbolImagesBuilt() const { return symbolImagesBuilt_; }
    int titlesBuilt() const { return titlesBuilt_; }
    int iconsInstalled() const { return iconsInstalled_; }
    bool isReadoutTimerActive() const { return readoutTimer_.isActive(); }
    // Whether the refreshes now follow the monitor's publishing ticks.
    bool isFollowingTicks() const { return followingTicks_; }

signals:
    // A left click (or anything but a right click) on the icon.
    void clicked();
    // A right click.
    void menuRequested();

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void onPublished();
    void onReadoutTimer();
    void lookAtTraySoon();
    void install(const QIcon& icon);
    void setTooltip(const QString& text);
    void applyTooltip();
    QColor ink() const;
    QColor overInk() const;
    void followColorScheme();
    // The pixel ratio of the screen at `icon` (the primary screen's for none).
    static double devicePixelRatio(const QRect& icon);

    Settings& settings_;
    AudioMonitor& monitor_;
    const ListeningPause* pause_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<DesktopColorScheme> colorScheme_;
    QTimer readoutTimer_;
    TickPacer pacer_;
    bool followingTicks_ = false;
    QTimer trayLookTimer_;
    int unchangedLooks_ = 0;
    // The tooltip changes at most once per tooltipIntervalMs for a new readout.
    QTimer tooltipTimer_;
    QString pendingTooltip_;
    QElapsedTimer tooltipChanged_;
    bool exportsMenu_ = false;

    QString lastStatusSymbol_;
    QString lastStatusTitle_;
    bool lastStatusOver_ = false;

    bool lightTray_ = false;  // dark ink then; trays are dark until seen otherwise
    QRect sampledAt_;         // where the icon was when the tray's colour was last read
    QRect iconPlace_;         // where the icon was at the last look
    double iconPixelRatio_ = 1;
    std::optional<QIcon> symbolImage_;  // the current symbol, or none when it cannot be drawn
    QIcon icon_;                        // what the tray shows now
    QString shownNumber_;
    int symbolImagesBuilt_ = 0;
    int titlesBuilt_ = 0;
    int iconsInstalled_ = 0;
};

}  // namespace hushnow
