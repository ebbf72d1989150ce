#pragma once

#include "app/ui/style/Theme.h"

#include <QAbstractButton>

namespace hushnow {

// A small bordered push button with a symbol, a title, or both. A
// destructive one (quit, delete) draws its content in red.
class BorderedButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int controlHeight = 22;

    explicit BorderedButton(const QString& text, const QString& symbolName = {}, QWidget* parent = nullptr);

    QString symbolName() const { return symbolName_; }
    void setDestructive(bool destructive);
    bool isDestructive() const { return destructive_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double symbolSize() const;
    // The drawn button's width; the widget may be wider, to be tapped.
    int drawnWidth() const;
    QRectF frameRect() const;

    QString symbolName_;
    bool destructive_ = false;
    bool hovered_ = false;
};

}  // namespace hushnow
