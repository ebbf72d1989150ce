#pragma once

#include <QWidget>

class QMenu;

namespace hushnow {

class BorderedButton;
class CheckBoxRow;
class InfoHint;
class Settings;

// The preset menu, one submenu per group with the active preset checked, and
// whether a trigger shows the sign.
class ScopePresetBar : public QWidget {
    Q_OBJECT
public:
    ScopePresetBar(Settings& settings, InfoHint* hint, QWidget* parent = nullptr);

    // "Custom" once the settings leave the active preset.
    QString presetTitle() const;
    // Shows the settings' preset and sign choice now.
    void showSettings();
    BorderedButton* presetButton() const { return button_; }
    QMenu* presetMenu() const { return menu_; }
    CheckBoxRow* showSignBox() const { return showSign_; }

private:
    Settings& settings_;
    BorderedButton* button_;
    QMenu* menu_;
    CheckBoxRow* showSign_;
    bool pending_ = false;
};

}  // namespace hushnow
