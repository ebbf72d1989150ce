/*
 * Shows one bordered button that either resumes a paused listener or pops up a menu of pause
 * choices below itself. The button stays hidden until setPause supplies a ListeningPause. refresh
 * runs on both the pause's changed signal and the monitor's status changes, because the Resume
 * state needs the pause active and the monitor stopped.
 */
#include "app/ui/controls/PauseButton.h"

#include "app/audio/AudioMonitor.h"
#include "app/schedule/ListeningPause.h"
#include "app/ui/controls/BorderedButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

namespace hushnow {

PauseButton::PauseButton(AudioMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      monitor_(monitor),
      button_(new BorderedButton(QStringLiteral("Pause…"), QStringLiteral("pause.circle"))) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button_);
    connect(button_, &BorderedButton::clicked, this, &PauseButton::clicked);
    connect(&monitor_, &AudioMonitor::statusChanged, this, &PauseButton::refresh);
    setVisible(false);
}

void PauseButton::setPause(ListeningPause* pause) {
    // Drops every connection from the old pause to this widget, so the old pause's changes no
    // longer refresh the button.
    if (pause_) disconnect(pause_, nullptr, this, nullptr);
    pause_ = pause;
    if (pause_) connect(pause_, &ListeningPause::changed, this, &PauseButton::refresh);
    setVisible(pause_ != nullptr);
    refresh();
}

void PauseButton::refresh() {
    if (!pause_) return;
    const bool paused = pause_->isPaused() && !monitor_.status().isRunning();
    button_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause…"));
    button_->setAccessibleName(paused ? QStringLiteral("Resume listening") : QStringLiteral("Pause listening"));
    button_->setToolTip(paused ? pause_->statusText() : QStringLiteral("Pause listening for a while"));
    // The button is enabled when there is something to resume or a running monitor to pause; when
    // the listener is neither paused nor running, it is greyed out.
    button_->setEnabled(paused || monitor_.status().isRunning());
}

QMenu* PauseButton::makeChoices() {
    auto* menu = new QMenu;
    if (!pause_) return menu;
    // The actions capture a guarded pointer, so a choice picked after the pause object is
    // destroyed does nothing.
    QPointer<ListeningPause> pause(pause_);
    const auto add = [&](const QString& text, auto action) {
        connect(menu->addAction(text), &QAction::triggered, menu, [pause, action] {
            if (pause) action(*pause);
        });
    };
    add(QStringLiteral("Pause for 10 minutes"), [](ListeningPause& p) { p.pauseFor(ListeningPause::shortPause); });
    // The lesson choice appears only when the pause reports that it can pause for a lesson.
    if (pause_->canPauseForLesson())
        add(QStringLiteral("Pause until the end of this lesson"), [](ListeningPause& p) { p.pauseForLesson(); });
    add(QStringLiteral("Pause until I resume"), [](ListeningPause& p) { p.pauseUntilResumed(); });
    return menu;
}

void PauseButton::clicked() {
    if (!pause_) return;
    if (pause_->isPaused() && !monitor_.status().isRunning()) {
        pause_->resume();
        return;
    }
    // A menu left open from an earlier click is closed first, and closing deletes it because of
    // WA_DeleteOnClose.
    if (open_) open_->close();
    open_ = makeChoices();
    open_->setAttribute(Qt::WA_DeleteOnClose);
    // The menu pops up at the button's bottom-left corner, mapped to global coordinates.
    open_->popup(button_->mapToGlobal(QPoint(0, button_->height())));
}

}  // namespace hushnow
