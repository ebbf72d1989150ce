/*
 * Builds the live status row from left to right. It holds the status symbol; the room level with
 * its status line and quiet line; three numeric readouts; the level meter with "quiet" and "loud"
 * at its ends; the gain reduction bar and its figure; and the pause button and listening switch.
 * refresh reads the monitor's status, trigger flag and level snapshot, together with Settings, and
 * rewrites each live part. It runs at construction, on the monitor's status and trigger signals,
 * when the pause changes or is replaced, and after the switch is clicked. statusLine depends only
 * on its arguments, so the wording can be worked out without a widget.
 */
#include "app/audio/LevelReadout.h"
#include "app/ui/home/ScopeStatusBar.h"

#include "app/audio/AudioMonitor.h"
#include "app/platform/PlatformTexts.h"
#include "app/schedule/ListeningPause.h"
#include "app/ui/controls/PauseButton.h"
#include "app/ui/controls/QuietLine.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/SymbolLabel.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/graphs/GainReductionMeter.h"
#include "app/ui/graphs/MeterView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>

namespace hushnow {

namespace {

// The meter's bottom and the gain reduction bar's full scale, passed on every refresh.
constexpr double meterFloorDb = -100;
constexpr double reductionFullScaleDb = 24;

// A vertical stack with no margins. The caller adds it to the row, which then owns it.
QVBoxLayout* column(int spacing) {
    auto* c = new QVBoxLayout;
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(spacing);
    return c;
}

// Monospaced, so changing digits keep the same width.
TextLabel* small(const QString& text = {}) {
    auto* label = new TextLabel(text, TextStyle::caption2, ThemeColor::secondary);
    label->setMonospaced(TextStyle::caption2);
    return label;
}

// Sizes a live readout once for the widest text it may show. A label of
// fixed size does not ask its window for a new layout when its text changes,
// which it otherwise would on every refresh.
void holdSize(TextLabel* label, std::initializer_list<QString> widest) {
    // QSize() starts at -1 by -1, and expandedTo keeps the larger width and the larger height over
    // all samples: samples of 120×14 and 140×12 give 140×14.
    QSize size;
    for (const QString& text : widest) {
        label->setText(text);
        size = size.expandedTo(label->sizeHint());
    }
    // Cleared so no sample text shows before the first refresh fills it in.
    label->setText({});
    label->setFixedSize(size);
}

}  // namespace

ScopeStatusBar::ScopeStatusBar(Settings& settings, AudioMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      symbol_(new SymbolLabel(QStringLiteral("ear.fill"), TextStyle::title2, ThemeColor::secondary)),
      room_(new TextLabel({})),
      status_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)),
      threshold_(small()),
      distance_(small()),
      peak_(small()),
      meter_(new MeterView),
      reduction_(new GainReductionMeter),
      reductionText_(small()),
      pauseButton_(new PauseButton(monitor)),
      toggle_(new ToggleSwitch),
      quiet_(new QuietLine(settings)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    row->addWidget(symbol_);

    auto* level = column(1);
    room_->setFont(Theme::monospacedSystemFont(30, QFont::Medium));
    // Sized for both the "under" and the SPL wording, whichever the settings produce.
    holdSize(room_, {QStringLiteral("-100.0 dB under"), QStringLiteral("-100.0 dB SPL")});
    level->addWidget(room_);
    level->addWidget(status_);
    level->addWidget(quiet_);
    row->addLayout(level);

    // All three readouts get the same samples, so they come out the same size.
    for (TextLabel* readout : {threshold_, distance_, peak_})
        holdSize(readout, {QStringLiteral("threshold -100.0 dBFS"), QStringLiteral("threshold 100? dB SPL")});
    holdSize(reductionText_, {QStringLiteral("-100.0 dB")});
    auto* numbers = column(2);
    numbers->addWidget(threshold_);
    numbers->addWidget(distance_);
    numbers->addWidget(peak_);
    row->addLayout(numbers);

    auto* meter = column(3);
    meter_->setFixedHeight(14);
    meter_->setMinimumWidth(160);
    meter->addWidget(meter_);
    auto* ends = new QHBoxLayout;
    // Only "quiet" is followed by a stretch, which pushes "loud" to the right end under the meter.
    for (const char* end : {"quiet", "loud"}) {
        auto* label = new TextLabel(QString::fromLatin1(end), TextStyle::caption, ThemeColor::tertiary);
        label->setFont(Theme::systemFont(9));
        ends->addWidget(label);
        if (end[0] == 'q') ends->addStretch(1);
    }
    meter->addLayout(ends);
    row->addLayout(meter, 1);

    auto* reduction = column(2);
    reduction->addWidget(new TextLabel(QStringLiteral("gain reduction"), TextStyle::caption2, ThemeColor::secondary));
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    reduction_->setFixedSize(120, 8);
    bar->addWidget(reduction_);
    bar->addWidget(reductionText_);
    reduction->addLayout(bar);
    row->addLayout(reduction);

    // What changes at every refresh paints the window's plain background
    // under itself, so its frames repaint it alone.
    for (QWidget* live : std::initializer_list<QWidget*>{room_, status_, threshold_, distance_, peak_, meter_,
                                                         reduction_, reductionText_})
        live->setAttribute(Qt::WA_OpaquePaintEvent);

    toggle_->setAccessibleName(QStringLiteral("Listening"));
    row->addWidget(pauseButton_);
    row->addWidget(toggle_);
    // Refreshes at once after starting or stopping. refresh sets the switch from
    // status.isRunning(), so it ends up showing whether the monitor runs, not just what was
    // clicked.
    connect(toggle_, &ToggleSwitch::clicked, this, [this](bool on) {
        if (on)
            monitor_.start();
        else
            monitor_.stop();
        refresh();
    });
    connect(&monitor_, &AudioMonitor::statusChanged, this, &ScopeStatusBar::refresh);
    connect(&monitor_, &AudioMonitor::isTriggeredChanged, this, &ScopeStatusBar::refresh);
    refresh();
}

void ScopeStatusBar::setPause(ListeningPause* pause) {
    // Drops the old pause's connections to this bar, so a replaced pause no longer triggers
    // refresh; passing null removes the pause.
    if (pause_) disconnect(pause_, nullptr, this, nullptr);
    pause_ = pause;
    if (pause_) connect(pause_, &ListeningPause::changed, this, &ScopeStatusBar::refresh);
    pauseButton_->setPause(pause);
    refresh();
}

QString ScopeStatusBar::statusLine(const MonitorStatus& status, bool triggered, const LevelSnapshot& snapshot,
                                   const QString& pausedText) {
    switch (status.kind()) {
        case MonitorStatus::Kind::stopped: {
            // A pause with an end replaces the plain "Paused" with its own text, and the shortcut
            // is not shown then.
            if (!pausedText.isEmpty()) return pausedText;
            // Only a shortcut that works from any program is offered.
            const QString shortcut = PlatformTexts::advertisedShortcut();
            // With no shortcut to offer, the line is plain "Paused"; otherwise the shortcut
            // follows a middle dot.
            return shortcut.isEmpty() ? QStringLiteral("Paused") : QStringLiteral("Paused  \u00B7  ") + shortcut;
        }
        case MonitorStatus::Kind::running:
            // Not the chosen input: which one went, and what stands in (its
            // silence comes second to that).
            if (!triggered && !status.message().empty()) return QString::fromStdString(status.message());
            if (snapshot.rawEnvelopeDb <= noSignalDb) return QStringLiteral("Listening, but this input has no signal");
            if (triggered) return QStringLiteral("Overlay showing");
            return QStringLiteral("Listening");
        case MonitorStatus::Kind::permissionDenied:
            return QStringLiteral("Microphone access denied");
        case MonitorStatus::Kind::failed:
            // A failure's message is shown after an "Error: " prefix.
            return "Error: " + QString::fromStdString(status.message());
        case MonitorStatus::Kind::serverRestarting:
            return QStringLiteral("Sound server restarting\u2026");
        case MonitorStatus::Kind::interrupted:
            return QString::fromStdString(status.message());
    }
    // Reached only for a kind outside the cases above.
    return {};
}

void ScopeStatusBar::refresh() {
    const MonitorStatus& status = monitor_.status();
    const bool triggered = monitor_.isTriggered();
    const LevelSnapshot& s = monitor_.snapshot();
    // Triggered shows a red raised hand. Otherwise the ear shows, green while running and
    // secondary when not.
    symbol_->setSymbolName(triggered ? QStringLiteral("hand.raised.fill") : QStringLiteral("ear.fill"));
    symbol_->setColorRole(triggered ? ThemeColor::red : status.isRunning() ? ThemeColor::green : ThemeColor::secondary);

    // Kept so roomReadout() gives the number behind the text just shown.
    roomReadout_ = LevelReadout::room(s, settings_);
    room_->setText(roomReadout_.text(LevelReadout::Form::withUnit));
    room_->setColorRole(s.isOver ? ThemeColor::red : ThemeColor::primary);
    // Pause text is passed only while a pause is set; otherwise statusLine falls back to "Paused"
    // and the shortcut.
    status_->setText(statusLine(status, triggered, s, pause_ ? pause_->statusText() : QString()));

    const double threshold = settings_.thresholdDb();
    threshold_->setText("threshold " + LevelReadout::level(threshold, settings_).text(LevelReadout::Form::withUnit));
    // With the relative display, the middle readout shows the room level and never turns red.
    // Otherwise it shows how far the level is from the threshold, in red while over.
    if (settings_.usesRelativeDisplay()) {
        distance_->setText("room " + LevelReadout::roomLevel(s, settings_).text(LevelReadout::Form::withUnit));
        distance_->setColorRole(ThemeColor::secondary);
    } else {
        distance_->setText(LevelReadout::overByText(s.envelopeDb, threshold));
        distance_->setColorRole(s.isOver ? ThemeColor::red : ThemeColor::secondary);
    }
    peak_->setText("peak " + LevelReadout::level(s.peakHoldDb, settings_).text(LevelReadout::Form::withUnit));

    meter_->setLevels(s.envelopeDb, s.peakHoldDb, threshold, meterFloorDb);
    // The text beside the bar shows the same reduction to one decimal, whatever the bar's full
    // scale.
    reduction_->setReduction(s.gainReductionDb, reductionFullScaleDb);
    reductionText_->setText(QString::asprintf("%.1f dB", s.gainReductionDb));
    toggle_->setChecked(status.isRunning());
}

// These return the labels' text as refresh last set it.
QString ScopeStatusBar::statusText() const { return status_->text(); }
QString ScopeStatusBar::roomText() const { return room_->text(); }
QString ScopeStatusBar::thresholdText() const { return threshold_->text(); }
QString ScopeStatusBar::distanceText() const { return distance_->text(); }

}  // namespace hushnow
