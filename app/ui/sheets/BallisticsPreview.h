#pragma once

#include "dsp/BallisticsSimulation.h"

#include <QString>
#include <QPixmap>
#include <QWidget>

namespace hushnow {

class Settings;

// The step-response preview: the ballistics simulation's two envelopes
// against the threshold, the burst, and a red bar while the sign would show.
// The simulation runs only when an input changes; painting reuses its result.
class BallisticsPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double floorDb = -72;

    explicit BallisticsPreview(QWidget* parent = nullptr);

    // The simulation's inputs from the current settings.
    static BallisticsSimulation::Inputs inputsFrom(const Settings& settings);

    void setInputs(const BallisticsSimulation::Inputs& inputs, const QString& actionNoun);
    const BallisticsSimulation::Inputs& inputs() const { return inputs_; }
    const BallisticsSimulation::Result& result() const { return result_; }
    // How often the simulation has run (the cache's witness).
    int runs() const { return runs_; }

    QString summary() const { return summary_; }
    QString help() const;

    // y of a level in a drawing `height` tall: 0 dB at the top, -72 dB at the bottom.
    static double levelY(double levelDb, double height);

    void paint(QPainter& painter, QSizeF size) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    BallisticsSimulation::Inputs inputs_;
    BallisticsSimulation::Result result_;
    QString actionNoun_;
    QString summary_;
    QPixmap drawing_;  // the last paint, reused while nothing it shows has changed
    int runs_ = 0;
    bool computed_ = false;
};

}  // namespace hushnow
