#pragma once

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace hushnow {

class Settings;
class TextLabel;
class ToggleRow;

// "Show the sign on": one switch per screen, those connected now and those
// chosen before but unplugged, and a line saying where the sign goes when the
// choice cannot be kept (nothing chosen, or none of the chosen connected).
// Follows screens as they come and go, and the setting as it changes.
class ScreenChoiceList : public QWidget {
    Q_OBJECT
public:
    explicit ScreenChoiceList(Settings& settings, QWidget* parent = nullptr);

    const std::vector<ToggleRow*>& rows() const { return rows_; }
    TextLabel* note() const { return note_; }

    static QString noneChosenNote();
    static QString noneConnectedNote();
    static QString notConnectedText();

private:
    void rebuild();

    Settings& settings_;
    QVBoxLayout* rowsLayout_;
    std::vector<ToggleRow*> rows_;
    TextLabel* note_;
};

}  // namespace hushnow
