#pragma once

#include <QWidget>

#include <vector>

namespace hushnow {

class LabelledSlider;
class Settings;

// How the detector moves and how the sign waits: attack, release, the RMS
// window (only for the RMS detector) and the sign's two hold times, each a
// labelled slider in milliseconds with a tooltip.
class BallisticsBlock : public QWidget {
    Q_OBJECT
public:
    enum class Row { attack, release, rmsWindow, showAfter, hideAfter };

    explicit BallisticsBlock(Settings& settings, QWidget* parent = nullptr);

    LabelledSlider* slider(Row row) const;
    // Shown (not hidden by the detector mode).
    bool isRowShown(Row row) const;

private:
    void showMode();

    Settings& settings_;
    std::vector<LabelledSlider*> sliders_;  // in Row order
};

}  // namespace hushnow
