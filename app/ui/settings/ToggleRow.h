#pragma once

#include <QWidget>

namespace hushnow {

class TextLabel;
class ToggleSwitch;

// A settings toggle: its title on the left, the switch on the right, and
// optionally a note under the title. `toggled` reports the user's flips only.
class ToggleRow : public QWidget {
    Q_OBJECT
public:
    explicit ToggleRow(const QString& title, const QString& note = {}, QWidget* parent = nullptr);

    bool isChecked() const;
    // Shows a state without reporting it.
    void setChecked(bool checked);

    ToggleSwitch* toggle() const { return switch_; }
    TextLabel* title() const { return title_; }
    TextLabel* note() const { return note_; }  // null without a note

signals:
    void toggled(bool checked);

private:
    TextLabel* title_;
    TextLabel* note_ = nullptr;
    ToggleSwitch* switch_;
};

}  // namespace hushnow
