/*
 * Assembles the popover's panel from its blocks in one fixed-width column and wires the footer
 * buttons to the owner's actions. One LiveRefresh clock, ticking on the monitor's published
 * signal, drives the live blocks. Every tick refreshes the level readout and the mini scope; every
 * second tick also refreshes the header and the detector readout. Whether the clock runs live
 * follows the navigation's popover flag. When the panel is its own window, each layout request
 * resizes it to sizeHint.
 */
#include "app/ui/panel/ControlPanelView.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/SchoolLock.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/panel/BallisticsBlock.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/panel/DetectionCircuitBlock.h"
#include "app/ui/panel/DetectorBlock.h"
#include "app/ui/controls/Divider.h"
#include "app/ui/panel/LevelReadoutBlock.h"
#include "app/ui/panel/ListeningHeader.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/panel/MiniScope.h"
#include "app/ui/controls/QuietLine.h"
#include "app/ui/panel/ThresholdBlock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hushnow {

ControlPanelView::ControlPanelView(Settings& settings, AudioMonitor& monitor, AppNavigation& navigation,
                                   Actions actions, QWidget* parent)
    : QWidget(parent),
      navigation_(navigation),
      actions_(std::move(actions)),
      header_(new ListeningHeader(monitor)),
      quiet_(new QuietLine(settings)),
      scope_(new MiniScope(settings, monitor)),
      readout_(new LevelReadoutBlock(settings, monitor)),
      threshold_(new ThresholdBlock(settings, monitor)),
      detector_(new DetectorBlock(settings)),
      circuit_(new DetectionCircuitBlock(settings, monitor)),
      ballistics_(new BallisticsBlock(settings)) {
    // The panel has a single width; sizeHint works out the height for exactly this width.
    setFixedWidth(panelWidth);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("HushNow"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(blockSpacing);
    // This list is the panel's top-to-bottom order. The dividers and the footer are created
    // inline, and adding them to the layout makes this widget their parent.
    for (QWidget* block :
         std::initializer_list<QWidget*>{header_, quiet_, new Divider, scope_, readout_, new Divider, threshold_,
                                         detector_, circuit_, ballistics_, new Divider, footer()})
        column->addWidget(block);
    column->addStretch(1);
    // footer() has already run inside the list above, so quit_ exists here. Applying the lock
    // before the layout loop would hand it a null button.
    if (!settings.allowQuit()) SchoolLock::apply(quit_, settings, SettingsTable::allowQuit.key);

    // One clock for the whole panel, following the monitor's publishing, so
    // the popover wakes the program only when there is something new; the
    // header and the detector's own readout take every other refresh.
    refresh_ = new LiveRefresh(this, meterPeriod, [this] {
        readout_->refresh();
        scope_->refresh();
        // headerPeriod / meterPeriod is 100 ms / 50 ms = 2, so the remainder is 1 on ticks 1, 3, 5
        // and so on. Tick 2 refreshes only the meter and the scope. Because setLive resets the
        // counter to 0, the next tick is always 1 and refreshes the header.
        if (++refreshes_ % (headerPeriod / meterPeriod) == 1) {
            header_->refresh();
            circuit_->refreshReadout();
        }
    });
    // The rate passed is publishes per second: 1000 divided by the monitor's publishing interval
    // in milliseconds.
    refresh_->followTicks(&monitor, &AudioMonitor::published, 1000.0 / AudioMonitor::publishingIntervalMs);
    // The initial state is set here before the connection below, so a panel built while the
    // popover is already shown starts live.
    setLive(navigation_.isPopoverShown());
    connect(&navigation_, &AppNavigation::isPopoverShownChanged, this, &ControlPanelView::setLive);
}

void ControlPanelView::setPause(ListeningPause* pause) { header_->setPause(pause); }

void ControlPanelView::setQuietSource(std::function<std::optional<double>()> source) {
    quiet_->setSource(std::move(source));
}

bool ControlPanelView::isLive() const { return navigation_.isPopoverShown(); }

void ControlPanelView::setLive(bool live) {
    refreshes_ = 0;  // the header refreshes with the first tick
    refresh_->setLive(live);
}

QWidget* ControlPanelView::footer() {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // The returned slot holds a reference to the member of actions_, not a copy. A click calls
    // whatever that member holds at the time, and an empty function makes the click do nothing.
    auto call = [](const std::function<void()>& action) {
        return [&action] {
            if (action) action();
        };
    };
    test_ = new BorderedButton(QStringLiteral("Test"), QStringLiteral("eye"));
    test_->setToolTip(QStringLiteral("Show the sign for 4 seconds"));
    connect(test_, &BorderedButton::clicked, this, call(actions_.testOverlay));

    // Icon-only buttons get an accessible name and reuse it as their tooltip, so the two never
    // disagree.
    scopeButton_ = new BorderedButton({}, QStringLiteral("waveform.path.ecg"));
    scopeButton_->setAccessibleName(QStringLiteral("Open the scope"));
    scopeButton_->setToolTip(scopeButton_->accessibleName());
    connect(scopeButton_, &BorderedButton::clicked, this, call(actions_.openScope));

    settingsButton_ = new BorderedButton({}, QStringLiteral("gearshape"));
    settingsButton_->setAccessibleName(QStringLiteral("Open settings"));
    settingsButton_->setToolTip(settingsButton_->accessibleName());
    connect(settingsButton_, &BorderedButton::clicked, this, call(actions_.openSettings));

    quit_ = new BorderedButton({}, QStringLiteral("power"));
    quit_->setDestructive(true);
    quit_->setAccessibleName(QStringLiteral("Quit HushNow"));
    quit_->setToolTip(quit_->accessibleName());
    connect(quit_, &BorderedButton::clicked, this, call(actions_.quit));

    row->addWidget(test_);
    row->addWidget(scopeButton_);
    row->addWidget(settingsButton_);
    // The stretch pushes quit to the far right, apart from the other three buttons.
    row->addStretch(1);
    row->addWidget(quit_);
    return footer;
}

QSize ControlPanelView::sizeHint() const {
    // The wrapping texts decide the height at the panel's one width.
    const QLayout* l = layout();
    // When a wrapping text makes the height depend on the width, the height is asked for at
    // panelWidth. Otherwise the layout's plain size hint gives it.
    const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(panelWidth) : l->totalSizeHint().height();
    return {panelWidth, h};
}

bool ControlPanelView::event(QEvent* event) {
    // The base handling runs first, and its result is returned unchanged; the resize below only
    // adds to it.
    const bool handled = QWidget::event(event);
    // Shown on its own, the window follows the content as blocks come and go
    // (the RMS window row, the profile chips); a popover asks sizeHint().
    if (event->type() == QEvent::LayoutRequest && isWindow()) resize(sizeHint());
    return handled;
}

}  // namespace hushnow
