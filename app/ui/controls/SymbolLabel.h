#pragma once

#include "app/ui/style/Theme.h"

#include <QWidget>

#include <optional>

namespace hushnow {

// One symbol image, sized like the text style it sits beside and coloured by
// a theme role (or a fixed colour).
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(QString symbolName, TextStyle style, ThemeColor role = ThemeColor::primary, QWidget* parent = nullptr);

    // The glyph is a little larger than the style's text, as symbols beside text are.
    static double glyphSize(TextStyle style);

    QString symbolName() const { return symbolName_; }
    void setSymbolName(const QString& name);
    ThemeColor colorRole() const { return role_; }
    void setColorRole(ThemeColor role);
    void setPixelSize(double pixelSize);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbolName_;
    double pixelSize_;
    ThemeColor role_;
};

}  // namespace hushnow
