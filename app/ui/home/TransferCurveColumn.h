#pragma once

#include <QWidget>

class QStackedWidget;

namespace hushnow {

class AudioMonitor;
class CheckBoxRow;
class InfoHint;
class LabelledSlider;
class LinkButton;
class Settings;
class TextLabel;
class TransferCurveView;

// The compressor's first stage: the transfer curve with the room on it, and
// ratio, knee and make-up gain. The link and a click on the curve ask for
// the large sheet.
class TransferCurveColumn : public QWidget {
    Q_OBJECT
public:
    TransferCurveColumn(Settings& settings, AudioMonitor& monitor, InfoHint* hint, QWidget* parent = nullptr);

    // Make-up gain in use: the automatic one while it is on.
    static double effectiveMakeupDb(const Settings& settings);

    void setGraphHeight(int height);
    void refresh();

    TransferCurveView* curve() const { return curve_; }
    LinkButton* enlargeLink() const { return enlarge_; }
    QString legendText() const;

signals:
    void enlargeRequested();

private:
    void showSettings();

    Settings& settings_;
    AudioMonitor& monitor_;
    LinkButton* enlarge_ = nullptr;
    TransferCurveView* curve_;
    TextLabel* legend_;
    LabelledSlider* ratio_;
    LabelledSlider* knee_;
    CheckBoxRow* autoMakeup_;
    QStackedWidget* makeup_;
    TextLabel* automaticValue_;
    LabelledSlider* makeupSlider_;
};

}  // namespace hushnow
