#pragma once

#include "app/ui/style/Theme.h"

#include <QAbstractButton>

namespace hushnow {

// A checkbox with its label (and optionally a symbol) in one of the text
// styles. `clicked(bool)` reports the user's changes; setChecked shows a state.
class CheckBoxRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit CheckBoxRow(const QString& text, TextStyle style = TextStyle::body, QWidget* parent = nullptr);

    void setSymbolName(const QString& symbolName);
    void setTextStyle(TextStyle style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    double boxSize() const;
    double symbolSize() const;

    QString symbolName_;
    TextStyle style_;
};

}  // namespace hushnow
