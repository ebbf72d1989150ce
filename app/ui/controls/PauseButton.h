#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace hushnow {

class AudioMonitor;
class BorderedButton;
class ListeningPause;

// One button for pausing: while listening it offers the ways to pause
// ("Pause for 10 minutes", "Pause until the end of this lesson" during a
// lesson, "Pause until I resume") in a small menu; while paused it resumes.
// Hidden until it is given a pause to drive, disabled while the monitor is
// neither listening nor paused.
class PauseButton : public QWidget {
    Q_OBJECT
public:
    explicit PauseButton(AudioMonitor& monitor, QWidget* parent = nullptr);

    void setPause(ListeningPause* pause);
    void refresh();

    BorderedButton* button() const { return button_; }
    // The menu of choices the button opens, made afresh; the caller owns it.
    QMenu* makeChoices();
    // The menu now open, if any.
    QMenu* openChoices() const { return open_.data(); }

private:
    void clicked();

    AudioMonitor& monitor_;
    ListeningPause* pause_ = nullptr;
    BorderedButton* button_;
    QPointer<QMenu> open_;
};

}  // namespace hushnow
