#include "app/ui/panel/ListeningHeader.h"

#include "app/audio/AudioMonitor.h"
#include "app/platform/PlatformTexts.h"
#include "app/schedule/ListeningPause.h"
#include "app/ui/controls/PauseButton.h"
#include "app/ui/controls/SymbolLabel.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/style/TouchTarget.h"
#include "app/ui/controls/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hushnow {

namespace {

// Two spaces, a middle dot and two spaces.
const QString separator = QStringLiteral("  \u00B7  ");

// The line as shown: if it must wrap, it wraps after the separator, so the
// shortcut and what it does stay together on the second line.
QString wrappingAtSeparator(const QString& line) {
    const qsizetype at = line.indexOf(separator);
    if (at < 0) return line;
    QString tail = line.mid(at + separator.size());
    tail.replace(u' ', QChar(0x00A0));
    return line.left(at) + QStringLiteral("\u00A0\u00A0\u00B7\u00A0 ") + tail;
}

}  // namespace

ListeningHeader::ListeningHeader(AudioMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      monitor_(monitor),
      pauseButton_(new PauseButton(monitor)),
      symbol_(new SymbolLabel(QStringLiteral("ear.fill"), TextStyle::title2, ThemeColor::secondary)),
      status_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)),
      toggle_(new ToggleSwitch) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(symbol_);

    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(new TextLabel(QStringLiteral("HushNow"), TextStyle::headline));
    names->addWidget(status_);
    // The names take the room up to the switch, so a long error wraps
    // instead of widening the panel.
    status_->setWordWrap(true);
    row->addLayout(names, 1);

    toggle_->setAccessibleName(QStringLiteral("Listening"));
    // Big enough for a finger or a pen on an interactive board; the switch
    // is drawn at its usual size in the middle.
    toggle_->setMinimumSize(touchTargetSize, touchTargetSize);
    row->addWidget(pauseButton_);
    row->addWidget(toggle_);
    connect(toggle_, &ToggleSwitch::clicked, this, [this](bool on) {
        if (on)
            monitor_.start();
        else
            monitor_.stop();
        // The switch shows what the monitor did, not what was asked: a
        // refused microphone leaves it off.
        refresh();
    });
    connect(&monitor_, &AudioMonitor::statusChanged, this, &ListeningHeader::refresh);
    connect(&monitor_, &AudioMonitor::isTriggeredChanged, this, &ListeningHeader::refresh);
    refresh();
}

void ListeningHeader::setPause(ListeningPause* pause) {
    if (pause_) disconnect(pause_, nullptr, this, nullptr);
    pause_ = pause;
    if (pause_) connect(pause_, &ListeningPause::changed, this, &ListeningHeader::refresh);
    pauseButton_->setPause(pause);
    refresh();
}

QString ListeningHeader::statusLine(const MonitorStatus& status, bool triggered, const QString& pausedText) {
    // Only a shortcut that works from any program is offered.
    const QString shortcut = PlatformTexts::advertisedShortcut();
    switch (status.kind()) {
        case MonitorStatus::Kind::stopped:
            if (!pausedText.isEmpty()) return pausedText;
            if (shortcut.isEmpty()) return QStringLiteral("Paused");
            return "Paused" + separator + shortcut + " to start";
        case MonitorStatus::Kind::running:
            // Not the chosen input: which one went, and what stands in.
            if (!triggered && !status.message().empty()) return QString::fromStdString(status.message());
            if (shortcut.isEmpty()) return triggered ? QStringLiteral("Overlay showing") : QStringLiteral("Listening");
            if (triggered) return "Overlay showing" + separator + shortcut + " to clear it";
            return "Listening" + separator + shortcut + " to stop";
        case MonitorStatus::Kind::permissionDenied:
            return QStringLiteral("Microphone access denied");
        case MonitorStatus::Kind::failed:
            return "Error: " + QString::fromStdString(status.message());
        case MonitorStatus::Kind::serverRestarting:
            return QStringLiteral("Sound server restarting\u2026");
        case MonitorStatus::Kind::interrupted:
            return QString::fromStdString(status.message());
    }
    return {};
}

QString ListeningHeader::statusSymbol(bool triggered) {
    return triggered ? QStringLiteral("hand.raised.fill") : QStringLiteral("ear.fill");
}

ThemeColor ListeningHeader::statusColor(const MonitorStatus& status, bool triggered) {
    if (triggered) return ThemeColor::red;
    return status.isRunning() ? ThemeColor::green : ThemeColor::secondary;
}

void ListeningHeader::refresh() {
    const MonitorStatus& status = monitor_.status();
    const bool triggered = monitor_.isTriggered();
    symbol_->setSymbolName(statusSymbol(triggered));
    symbol_->setColorRole(statusColor(status, triggered));
    statusLine_ = statusLine(status, triggered, pause_ ? pause_->statusText() : QString());
    status_->setText(wrappingAtSeparator(statusLine_));
    toggle_->setChecked(status.isRunning());
}

QString ListeningHeader::statusText() const { return statusLine_; }

}  // namespace hushnow
