#pragma once

#include "app/ui/style/Theme.h"

#include <QAbstractButton>

namespace hushnow {

// A borderless button drawn as link text in the accent colour, optionally with
// a symbol before the text.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& text, TextStyle style = TextStyle::caption, QWidget* parent = nullptr);

    void setSymbolName(const QString& symbolName);
    QString symbolName() const { return symbolName_; }
    void setTextStyle(TextStyle style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolSize() const;

    QString symbolName_;
    TextStyle style_;
};

}  // namespace hushnow
