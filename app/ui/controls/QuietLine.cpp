/*
 * Shows a caption label that turns the source's quiet seconds and the goal in settings into panel
 * text, coloured green once the goal is reached. The widget stays hidden until setSource gives it
 * a callable. While it is shown, a timer reads the source again every refreshMs, and a change of
 * goal in settings reads it again at once.
 */
#include "app/ui/controls/QuietLine.h"

#include "app/schedule/QuietMinutes.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/TextLabel.h"

#include <QHBoxLayout>

namespace hushnow {

QuietLine::QuietLine(Settings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), label_(new TextLabel({}, TextStyle::caption, ThemeColor::secondary)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label_);
    timer_.setInterval(refreshMs);
    connect(&timer_, &QTimer::timeout, this, &QuietLine::refresh);
    connect(&settings_, &Settings::quietGoalMinutesChanged, this, &QuietLine::refresh);
    setVisible(false);
}

void QuietLine::setSource(Source source) {
    source_ = std::move(source);
    setVisible(static_cast<bool>(source_));
    refresh();
}

void QuietLine::refresh() {
    // With no source yet, a timer tick or a settings signal does nothing.
    if (!source_) return;
    const std::optional<double> seconds = source_();
    const int goal = settings_.quietGoalMinutes();
    const QString text = QuietMinutes::panelText(seconds, goal);
    if (text != label_->text()) label_->setText(text);
    // Reaching the goal needs both a positive goal and known seconds, so a goal of 0 or an empty
    // optional keeps the secondary colour.
    const bool reached = goal > 0 && seconds && QuietMinutes::minutes(*seconds) >= goal;
    label_->setColorRole(reached ? ThemeColor::green : ThemeColor::secondary);
}

QString QuietLine::text() const { return label_->text(); }

void QuietLine::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    timer_.start();
}

void QuietLine::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

}  // namespace hushnow
