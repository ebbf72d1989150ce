#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace hushnow {

class AudioMonitor;
class BallisticsPreview;
class InfoHint;
class InfoHover;
class LabelledSlider;
class LinkButton;
class RoomMarker;
class SegmentedPicker;
class Settings;
class TextLabel;

// The detector's third stage: the step-response preview of the current
// ballistics with the live room marker over it, its verdict, and the
// detector kind, attack, release, RMS window and the sign's two delays.
class EnvelopeColumn : public QWidget {
    Q_OBJECT
public:
    enum class Row { attack, release, rmsWindow, showAfter, hideAfter };

    EnvelopeColumn(Settings& settings, AudioMonitor& monitor, InfoHint* hint, QWidget* parent = nullptr);

    // "The sign" while a trigger shows it, "The trigger" otherwise.
    static QString actionNoun(bool showSign);

    void setGraphHeight(int height);
    // Moves the room marker; the preview itself changes only with its inputs.
    void refresh();

    BallisticsPreview* preview() const { return preview_; }
    RoomMarker* marker() const { return marker_; }
    LabelledSlider* row(Row row) const { return rows_[static_cast<std::size_t>(row)]; }
    SegmentedPicker* modePicker() const { return modes_; }
    LinkButton* enlargeLink() const { return enlarge_; }
    QString summaryText() const;

signals:
    void enlargeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSettings();

    Settings& settings_;
    AudioMonitor& monitor_;
    InfoHint* hint_;
    LinkButton* enlarge_ = nullptr;
    BallisticsPreview* preview_;
    RoomMarker* marker_;
    QPointer<InfoHover> previewHelp_;
    TextLabel* summary_;
    SegmentedPicker* modes_;
    std::vector<LabelledSlider*> rows_;
};

}  // namespace hushnow
