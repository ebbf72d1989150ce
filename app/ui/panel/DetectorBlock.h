#pragma once

#include <QWidget>

namespace hushnow {

class SegmentedPicker;
class Settings;
class TextLabel;

// The detector mode (peak or RMS) with a line on what each one hears.
class DetectorBlock : public QWidget {
    Q_OBJECT
public:
    explicit DetectorBlock(Settings& settings, QWidget* parent = nullptr);

    SegmentedPicker* picker() const { return picker_; }
    QString blurbText() const;

private:
    void showMode();

    Settings& settings_;
    SegmentedPicker* picker_;
    TextLabel* blurb_;
};

}  // namespace hushnow
