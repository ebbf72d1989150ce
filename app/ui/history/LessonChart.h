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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Each second's mean as energy, kept across updates of the lesson: a
    // live lesson gains a few seconds per update and its chart is redrawn
    // whole, so only the new seconds are converted.
    void keepEnergies();

    std::optional<LessonDetail> detail_;
    std::vector<float> keptMeans_;
    std::vector<double> energies_;
    QString placeholder_ = tr("Pick a lesson to see how it went");
};

}  // namespace hushnow
