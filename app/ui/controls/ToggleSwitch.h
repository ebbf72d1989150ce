#pragma once

#include <QAbstractButton>

namespace hushnow {

// A switch-style toggle without a label. `clicked(bool)` reports the user's
// flips; setChecked shows a state without reporting it as a flip.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace hushnow
