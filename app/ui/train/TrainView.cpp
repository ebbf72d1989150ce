/*
 * Builds the Train tab page and decides when it is live: a scroll area centres a column holding an
 * introduction and the recorder, live match and saved-profile blocks, separated by dividers. Two
 * LiveRefresh clocks drive the recorder's tick and the live match's refresh, timed to the
 * monitor's published signal. updatePresence counts the view as on screen only while it is
 * visible, its window is not minimised, the Train tab is selected and the application is not
 * quitting. Only a change of that state acts: appear claims the spectrum and starts both clocks,
 * and disappear stops them, cancels recording, releases the spectrum and silences output.
 */
#include "app/ui/train/TrainView.h"

#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/ui/controls/Divider.h"
#include "app/ui/controls/FocusedButton.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/train/AuditionOverlay.h"
#include "app/ui/train/LiveMatchBlock.h"
#include "app/ui/train/RecorderBlock.h"
#include "app/ui/train/SavedProfilesBlock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hushnow {

const QString TrainView::introductionText = QStringLiteral(
    "Have the room make the sound you want to catch, and record a few seconds of it. HushNow averages its spectrum, "
    "compares that to the room it has been hearing, and keeps the bands where the sound won. Save several of these "
    "and enable the ones you want. Each is scored on its own and the loudest wins, so talking and laughing trigger "
    "independently instead of blurring into one average.");

TrainView::TrainView(Settings& settings, AudioMonitor& monitor, AppNavigation& navigation, AudioOutput& output,
                     QWidget* parent)
    : QWidget(parent),
      monitor_(&monitor),
      navigation_(navigation),
      output_(&output),
      scroll_(new QScrollArea),
      recorder_(new RecorderBlock(settings, monitor)),
      liveMatch_(new LiveMatchBlock(settings, monitor, output)),
      saved_(new SavedProfilesBlock(settings, monitor.profiles(), output)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Resizable, so the page follows the viewport's width and the column can shrink instead of
    // scrolling sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    // The cap counts padding on both sides, so the text column inside stays at most
    // maximumContentWidth: 720 + 2 × 20 = 760 px.
    content->setMaximumWidth(maximumContentWidth + 2 * padding);
    centring->addWidget(content, 1);
    // Once the page is wider than 760 px, the content is centred with equal space on each side and
    // sits at the top.
    centring->setAlignment(content, Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setWidget(page);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(sectionSpacing);

    auto* introduction = new QVBoxLayout;
    introduction->setSpacing(8);
    auto* title = new TextLabel(QStringLiteral("Train the detector"), TextStyle::title3);
    title->setStyle(TextStyle::title3, QFont::DemiBold);
    auto* blurb = new TextLabel(introductionText, TextStyle::callout, ThemeColor::secondary);
    blurb->setWordWrap(true);
    introduction->addWidget(title);
    introduction->addWidget(blurb);
    column->addLayout(introduction);
    for (QWidget* section :
         {static_cast<QWidget*>(new Divider), static_cast<QWidget*>(recorder_), static_cast<QWidget*>(new Divider),
          static_cast<QWidget*>(liveMatch_), static_cast<QWidget*>(new Divider), static_cast<QWidget*>(saved_)})
        column->addWidget(section);
    column->addStretch(1);

    // Both clocks belong to the view and call into blocks it owns, so the lambdas never outlive
    // what they capture.
    recorderRefresh_ = new LiveRefresh(this, recorderPeriod, [this] { recorder_->tick(); });
    matchRefresh_ = new LiveRefresh(this, matchPeriod, [this] { liveMatch_->refresh(); });
    // Both show what the monitor publishes: they refresh right after its ticks.
    for (LiveRefresh* refresh : {recorderRefresh_, matchRefresh_})
        refresh->followTicks(&monitor, &AudioMonitor::published, 1000.0 / AudioMonitor::publishingIntervalMs);
    // onScreen_ starts false, so the clocks must start idle; only appear() makes them live.
    recorderRefresh_->setLive(false);
    matchRefresh_->setLive(false);

    // Switching tabs can be the only change, with no show or hide event, so it must re-evaluate
    // presence too.
    connect(&navigation_, &AppNavigation::selectedTabChanged, this, &TrainView::updatePresence);
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // Forcing quitting_ makes the view count as off screen, so disappear() runs while the
            // monitor and output are still running.
            quitting_ = true;
            updatePresence();
        });
    }
}

TrainView::~TrainView() {
    // Destroyed on screen (the window closed for good, the program ending):
    // nothing may go on recording or sounding for a view that is gone.
    if (onScreen_) disappear();
}

void TrainView::updatePresence() {
    // Refreshes the watched window first, so the minimised check below reads the window the view
    // is in now.
    watchWindow();
    const QWidget* w = window();
    const bool minimised = w && (w->windowState() & Qt::WindowMinimized);
    const bool onScreen = !quitting_ && isVisible() && !minimised && navigation_.selectedTab() == MainTab::train;
    // Acting only on a change keeps addSpectrumClient and removeSpectrumClient paired, even when
    // several events arrive in a row.
    if (onScreen == onScreen_) return;
    onScreen_ = onScreen;
    if (onScreen)
        appear();
    else
        disappear();
}

void TrainView::appear() {
    // monitor_ is a QPointer, so a destroyed monitor is skipped instead of dereferenced.
    if (monitor_) monitor_->addSpectrumClient();
    // The clocks tick at once on going live, after the spectrum is claimed.
    recorderRefresh_->setLive(true);
    matchRefresh_->setLive(true);
}

void TrainView::disappear() {
    recorderRefresh_->setLive(false);
    matchRefresh_->setLive(false);
    if (monitor_) {
        // Only a recording in progress is cancelled; idle, the recorder is left alone.
        if (monitor_->trainer().isTraining()) recorder_->cancel();
        monitor_->removeSpectrumClient();
    }
    liveMatch_->overlay()->leave();
    if (output_) {
        output_->silence();
        output_->stopPlayback();
    }
}

// The window the view sits in changes when it is put into the main window's
// tabs; its minimising is watched there.
void TrainView::watchWindow() {
    QWidget* w = window();
    if (w == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = w;
    // When the view is its own window, its state changes already arrive in event(), so no filter
    // is installed on itself.
    if (w != this) w->installEventFilter(this);
}

bool TrainView::event(QEvent* event) {
    // The base class runs first, so isVisible() already reflects a Show or Hide when presence is
    // re-evaluated.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::WindowStateChange:
            updatePresence();
            break;
        default:
            break;
    }
    return handled;
}

bool TrainView::eventFilter(QObject* watched, QEvent* event) {
    // Only observes: the window's events always go on to the base filter and are never swallowed.
    if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange) updatePresence();
    return QWidget::eventFilter(watched, event);
}

void TrainView::keyPressEvent(QKeyEvent* event) {
    // Return presses the focused button; the recorder's default action (Start,
    // or Stop while recording) is Return's only from the name field, which
    // the recorder hands on to Stop while it records.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button takes Return first; the recorder's default action runs only if no
        // button was clicked and the focus widget is one the recorder claims.
        if (!FocusedButton::click(this) && recorder_->ownsReturn(window()->focusWidget()))
            recorder_->triggerDefaultAction();
        // Return is accepted even when nothing ran, so it does not travel on to parent widgets.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace hushnow
