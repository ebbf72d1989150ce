#pragma once

#include "app/history/Lesson.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace hushnow {

// One lesson's level over its whole length, in the scope's style: the
// seconds' highest level as a faint area, their energy mean as a green area
// and line, what rose over the threshold in red, the threshold dashed, and
// the sign's intervals shaded across the full height, and the gaps where it
// stopped listening hatched.
//
// A lesson that grows while shown (the live one) keeps its time axis until
// it outgrows it, then widens in steps: the seconds it gains then touch only
// the right end of the plot, and only that strip is painted again.
class LessonChart : public QWidget {
    Q_OBJECT
public:
    explicit LessonChart(QWidget* parent = nullptr);

    void setDetail(std::optional<LessonDetail> detail);
    // What an empty chart says when no lesson is shown.
    void setPlaceholder(const QString& text);
    const std::optional<LessonDetail>& detail() const { return detail_; }

    QSize sizeHint() const override { return {600, 220}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

    // The scale's bottom: 8 dB under the quietest mean or the lowest
    // threshold, in 10 dB steps, between -120 and -40.
    static double floorDb(const LessonDetail& detail);
    // The axis of a growing lesson: its length rounded up to the next step
    // (5, 10, 15, 20, 30, 45 minutes, then 1, 1.5, 2, 3, 4, 6, 8, 12 hours,
    // then whole days).
    static double steppedLength(double seconds);
    // What the time axis spans now.
    double axisSeconds() const { return axisSeconds_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Each second's mean as energy, kept across updates of the lesson: a
    // live lesson gains a few seconds per update and its chart is redrawn
    // whole, so only the new seconds are converted.
    void keepEnergies();
    // The part of the widget the new detail changes, given what was shown.
    QRect changedArea(const std::optional<LessonDetail>& before, double axisBefore, double floorBefore) const;

    std::optional<LessonDetail> detail_;
    std::vector<float> keptMeans_;
    std::vector<double> energies_;
    double axisSeconds_ = 0;
    double floorDb_ = 0;
    bool growing_ = false;
    QString placeholder_ = tr("Pick a lesson to see how it went");
};

}  // namespace hushnow
