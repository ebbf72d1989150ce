/*
 * Builds the Home tab from a fixed header (preset bar, status bar), a scrolling body with the
 * level block, the threshold row and three stage columns, and a footer with the hint strip, a CPU
 * figure and the test button. Four LiveRefresh clocks drive the live pieces, and setLive switches
 * all of them together to follow the selected tab. The spectrum claim follows whether the view is
 * on screen. Graph heights are derived from the scroll viewport's height and recomputed on every
 * viewport resize through the event filter. Sheets live in weak QPointer slots, one per Sheet
 * value, so asking for an open one raises it instead of making a second.
 */
#include "app/ui/home/ScopeView.h"

#include "app/audio/AudioMonitor.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/Divider.h"
#include "app/ui/controls/InfoHint.h"
#include "app/ui/controls/InfoStrip.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/controls/ScreenPresence.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/home/EnvelopeColumn.h"
#include "app/ui/home/LevelOverTimeBlock.h"
#include "app/ui/home/ProcessCpuFigure.h"
#include "app/ui/home/ScopeLayout.h"
#include "app/ui/home/ScopePresetBar.h"
#include "app/ui/controls/QuietLine.h"
#include "app/ui/home/ScopeStatusBar.h"
#include "app/ui/home/ScopeThresholdRow.h"
#include "app/ui/home/SpectrumColumn.h"
#include "app/ui/home/TransferCurveColumn.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/sheets/EnvelopeSheet.h"
#include "app/ui/sheets/SpectrumSheet.h"
#include "app/ui/sheets/TransferCurveSheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hushnow {

// Members are initialised in declaration order, and hint_ is declared before every block, so it
// already exists when each block is handed it.
ScopeView::ScopeView(Settings& settings, AudioMonitor& monitor, AppNavigation& navigation,
                     std::function<void()> testOverlay, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      navigation_(navigation),
      testOverlay_(std::move(testOverlay)),
      hint_(new InfoHint(this)),
      claim_(monitor),
      presetBar_(new ScopePresetBar(settings, hint_)),
      statusBar_(new ScopeStatusBar(settings, monitor)),
      body_(new QScrollArea),
      level_(new LevelOverTimeBlock(settings, monitor, hint_)),
      threshold_(new ScopeThresholdRow(settings, monitor, hint_)),
      curve_(new TransferCurveColumn(settings, monitor, hint_)),
      spectrum_(new SpectrumColumn(settings, monitor, hint_)),
      envelope_(new EnvelopeColumn(settings, monitor, hint_)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(presetBar_);
    stack->addWidget(new Divider);
    stack->addWidget(statusBar_);
    stack->addWidget(new Divider);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(level_);
    column->addWidget(threshold_);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    // Stretch factors 22, 40 and 33 share spare width in that ratio, while AlignTop leaves each
    // column at its own height instead of pulling it to the tallest.
    columns->addWidget(curve_, 22, Qt::AlignTop);
    columns->addWidget(spectrum_, 40, Qt::AlignTop);
    columns->addWidget(envelope_, 33, Qt::AlignTop);
    column->addLayout(columns);
    // Spare height goes below the blocks, keeping them packed at the top when the viewport is
    // taller than the content.
    column->addStretch(1);
    body_->setWidget(content);
    body_->setWidgetResizable(true);
    body_->setFrameShape(QFrame::NoFrame);
    // With the bar always shown, the viewport's width does not change as the content starts or
    // stops overflowing.
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Viewport resizes reach eventFilter, which re-derives the graph heights.
    body_->viewport()->installEventFilter(this);
    stack->addWidget(body_, 1);

    stack->addWidget(new Divider);
    stack->addWidget(footer());

    connect(curve_, &TransferCurveColumn::enlargeRequested, this, [this] { openSheet(Sheet::transferCurve); });
    connect(spectrum_, &SpectrumColumn::enlargeRequested, this, [this] { openSheet(Sheet::spectrum); });
    connect(envelope_, &EnvelopeColumn::enlargeRequested, this, [this] { openSheet(Sheet::envelope); });

    // Graphs redraw every 50 ms; statusPeriod is 1000 / 15 in integer milliseconds, so 66 ms.
    graphRefresh_ = new LiveRefresh(this, graphPeriod, [this] { refreshGraphs(); });
    statusRefresh_ = new LiveRefresh(this, statusPeriod, [this] { statusBar_->refresh(); });
    // While listening, both refresh right after a publishing tick, in the
    // same wake-up, so the window is painted and sent to the screen once.
    const double ticksPerSecond = 1000.0 / AudioMonitor::publishingIntervalMs;
    graphRefresh_->followTicks(&monitor_, &AudioMonitor::published, ticksPerSecond);
    statusRefresh_->followTicks(&monitor_, &AudioMonitor::published, ticksPerSecond);
    // The range and CPU clocks run on their own 1 s period and do not follow the monitor's ticks.
    rangeRefresh_ = new LiveRefresh(this, rangePeriod, [this] { level_->refreshRange(); });
    cpuRefresh_ = new LiveRefresh(this, cpuPeriod, [this] {
        if (cpu_) cpu_->setText(ProcessCpuFigure::text(ProcessCpuFigure::sample()));
    });
    // selectedTabChanged fires only on a real change, so the current tab is applied once here.
    setLive(isLive());
    connect(&navigation_, &AppNavigation::selectedTabChanged, this, [this] { setLive(isLive()); });
    // The spectrum is analysed for the view only while it can be seen: a
    // minimised window gives it back as a hidden one does.
    connect(new ScreenPresence(this), &ScreenPresence::changed, this, [this](bool onScreen) {
        if (onScreen)
            claim_.claim();
        else
            claim_.release();
    });
    // Sizes the graphs for the viewport as it is now; any later resize goes through eventFilter.
    applyGraphHeights();
}

void ScopeView::setPause(ListeningPause* pause) { statusBar_->setPause(pause); }

void ScopeView::setQuietSource(std::function<std::optional<double>()> source) {
    statusBar_->quietLine()->setSource(std::move(source));
}

ScopeView::~ScopeView() {
    // Sheets are the main window's children and may outlive the view; they
    // hold references to what the view was given, not to the view.
    for (QPointer<QDialog>& s : sheets_)
        if (s) s->close();
}

bool ScopeView::isLive() const { return navigation_.selectedTab() == MainTab::home; }

void ScopeView::setLive(bool live) {
    // Every clock gets the same state, so none stays fast after leaving the Home tab.
    for (LiveRefresh* r : {graphRefresh_, statusRefresh_, rangeRefresh_, cpuRefresh_}) r->setLive(live);
}

void ScopeView::refreshGraphs() {
    level_->refresh();
    curve_->refresh();
    spectrum_->refresh();
    envelope_->refresh();
}

QWidget* ScopeView::footer() {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 7, 16, 7);
    row->setSpacing(14);
    row->addWidget(new InfoStrip(hint_, QStringLiteral("Point at anything to see what it does.")), 1);
    // Shows the figure for 0 until the CPU clock takes its first sample.
    cpu_ = new TextLabel(ProcessCpuFigure::text(0), TextStyle::caption2, ThemeColor::tertiary);
    cpu_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cpu_->setFixedWidth(60);
    row->addWidget(cpu_);
    test_ = new BorderedButton(QStringLiteral("Test the sign"), QStringLiteral("eye"));
    connect(test_, &BorderedButton::clicked, this, [this] {
        // An empty testOverlay_ makes the button do nothing rather than call an empty
        // std::function.
        if (testOverlay_) testOverlay_();
    });
    row->addWidget(test_);
    return footer;
}

void ScopeView::applyGraphHeights() {
    const double h = body_->viewport()->height();
    level_->setGraphHeight(ScopeLayout::levelGraphHeight(h));
    const int column = ScopeLayout::columnGraphHeight(h);
    curve_->setGraphHeight(column);
    spectrum_->setGraphHeight(column);
    envelope_->setGraphHeight(column);
}

bool ScopeView::eventFilter(QObject* watched, QEvent* event) {
    // The base filter's result is returned, so the resize still reaches the viewport; this only
    // observes it.
    if (watched == body_->viewport() && event->type() == QEvent::Resize) applyGraphHeights();
    return QWidget::eventFilter(watched, event);
}

// The slot index is the enum's position (transferCurve 0, spectrum 1, envelope 2); QPointer yields
// null once the dialog is deleted.
QDialog* ScopeView::sheet(Sheet which) const { return sheets_[static_cast<int>(which)].data(); }

void ScopeView::openSheet(Sheet which) {
    QPointer<QDialog>& slot = sheets_[static_cast<int>(which)];
    if (slot) {
        slot->raise();
        slot->activateWindow();
        return;
    }
    // A sheet of the main window: modal to it alone, so the popover and the
    // tray menu stay usable.
    QWidget* owner = window();
    QDialog* dialog = nullptr;
    switch (which) {
        case Sheet::transferCurve: {
            // The lambda keeps a pointer to the monitor and reads its snapshot at each call, so
            // the sheet sees the current envelope level.
            const AudioMonitor* m = &monitor_;
            dialog = new TransferCurveSheet(
                settings_, [m] { return m->snapshot().envelopeDb; }, owner);
            break;
        }
        case Sheet::spectrum:
            dialog = new SpectrumSheet(settings_, monitor_, 20, 20000, owner);
            break;
        case Sheet::envelope:
            dialog = new EnvelopeSheet(settings_, owner);
            break;
    }
    // Closing deletes the dialog, which clears its QPointer slot, so the next openSheet builds a
    // fresh sheet.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    slot = dialog;
    dialog->open();  // window-modal
}

}  // namespace hushnow
