#pragma once

#include "app/audio/MonitorStatus.h"
#include "app/ui/style/Theme.h"

#include <QString>
#include <QWidget>

namespace hushnow {

class AudioMonitor;
class ListeningPause;
class PauseButton;
class SymbolLabel;
class TextLabel;
class ToggleSwitch;

// The control panel's top row: whether the monitor is listening (a symbol and
// a status line naming the global shortcut) and a switch that starts and
// stops it. The owner calls refresh() on its schedule; a change of status or
// trigger shows at once.
class ListeningHeader : public QWidget {
    Q_OBJECT
public:
    explicit ListeningHeader(AudioMonitor& monitor, QWidget* parent = nullptr);

    // "Paused  ·  <shortcut> to start" and the rest, by status; while a
    // pause with an end is on, `pausedText` ("Paused until 10:45") instead.
    static QString statusLine(const MonitorStatus& status, bool triggered, const QString& pausedText = {});

    // Shows the pause button and the pause's deadline.
    void setPause(ListeningPause* pause);
    PauseButton* pauseButton() const { return pauseButton_; }
    static QString statusSymbol(bool triggered);
    static ThemeColor statusColor(const MonitorStatus& status, bool triggered);

    void refresh();

    // The status line as written (the label may wrap it after the separator).
    QString statusText() const;
    const SymbolLabel* symbol() const { return symbol_; }
    ToggleSwitch* toggle() const { return toggle_; }

private:
    AudioMonitor& monitor_;
    ListeningPause* pause_ = nullptr;
    PauseButton* pauseButton_;
    SymbolLabel* symbol_;
    TextLabel* status_;
    QString statusLine_;
    ToggleSwitch* toggle_;
};

}  // namespace hushnow
