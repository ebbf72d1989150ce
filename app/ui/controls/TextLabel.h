#pragma once

#include "app/ui/style/Theme.h"

#include <QLabel>

namespace hushnow {

// A label in one of the theme's text styles and colours. The colour follows
// the surrounding palette, so switching between light and dark keeps it right.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text, TextStyle style = TextStyle::body, ThemeColor role = ThemeColor::primary,
                       QWidget* parent = nullptr);

    void setStyle(TextStyle style, QFont::Weight weight);
    void setStyle(TextStyle style);
    void setMonospaced(TextStyle style, QFont::Weight weight = QFont::Normal);
    void setColorRole(ThemeColor role);
    ThemeColor colorRole() const { return role_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    ThemeColor role_;
    bool applying_ = false;
};

}  // namespace hushnow
