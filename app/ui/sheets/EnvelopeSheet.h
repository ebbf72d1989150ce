#pragma once

#include <QDialog>

#include <vector>

class QLabel;

namespace hushnow {

class BallisticsPreview;
class LabelledSlider;
class SegmentedPicker;
class Settings;
class TextLabel;

// The envelope's settings with the step-response preview beside them: the
// detector kind, attack, release, the RMS window and the sign's two delays.
// Edits go straight to the settings, so the live detector follows at once.
class EnvelopeSheet : public QDialog {
    Q_OBJECT
public:
    enum class Row { attack, release, rmsWindow, showAfter, hideAfter };

    static constexpr int sheetWidth = 620;
    static constexpr int padding = 20;
    static constexpr int previewHeight = 300;

    explicit EnvelopeSheet(Settings& settings, QWidget* parent = nullptr);

    BallisticsPreview* preview() const { return preview_; }
    SegmentedPicker* modePicker() const { return modes_; }
    LabelledSlider* row(Row row) const { return rows_[static_cast<std::size_t>(row)]; }
    QString verdictText() const;

private:
    void showSettings();
    static void holdWrappedHeight(QLabel* label);

    Settings& settings_;
    BallisticsPreview* preview_;
    TextLabel* verdict_;
    SegmentedPicker* modes_;
    TextLabel* blurb_;
    std::vector<LabelledSlider*> rows_;
};

}  // namespace hushnow
