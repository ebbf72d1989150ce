#pragma once

#include <QWidget>

namespace hushnow {

// A one-pixel horizontal separator in a faint primary colour.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace hushnow
