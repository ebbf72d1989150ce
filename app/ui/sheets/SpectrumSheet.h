#pragma once

#include "app/ui/sheets/SpectrumClaim.h"
#include "dsp/DetectionFilterMode.h"

#include <QDialog>

#include <chrono>

namespace hushnow {

class AudioMonitor;
class BandMetersRow;
class CornerPosts;
class LiveRefresh;
class SegmentedPicker;
class Settings;
class SpectrumGraph;
class TextLabel;

// The detection circuit enlarged: the live spectrum with what the detector
// hears, the circuit's mode, and in custom mode the band's two corners as
// posts dragged on the graph and the filter's slope. It writes the settings
// only. While open it holds its own claim on the display spectrum, so the
// graph keeps moving whichever tab the window shows.
class SpectrumSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 760;
    static constexpr int padding = 20;
    static constexpr int graphHeight = 320;
    static constexpr std::chrono::milliseconds refreshPeriod{50};
    static constexpr int slopes[] = {12, 24, 36, 48};

    SpectrumSheet(Settings& settings, AudioMonitor& monitor, double minHz = 20, double maxHz = 20000,
                  QWidget* parent = nullptr);

    // The detection circuit's description by mode (shared with the scope view).
    static QString description(DetectionFilterMode mode);
    // The rate the spectrum is analysed at: the running input's, else 48000.
    static double sampleRate(const AudioMonitor& monitor);

    // Analyses the spectrum and redraws the graph now.
    void refresh();

    SpectrumGraph* graph() const { return graph_; }
    CornerPosts* posts() const { return posts_; }
    SegmentedPicker* modePicker() const { return modes_; }
    SegmentedPicker* slopePicker() const { return slopes_; }
    QWidget* customControls() const { return custom_; }
    const SpectrumClaim& claim() const { return claim_; }
    const LiveRefresh* liveRefresh() const { return live_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSettings();

    Settings& settings_;
    AudioMonitor& monitor_;
    SpectrumClaim claim_;
    SpectrumGraph* graph_;
    CornerPosts* posts_;
    BandMetersRow* meters_;
    SegmentedPicker* modes_;
    TextLabel* description_;
    QWidget* custom_;
    SegmentedPicker* slopes_;
    LiveRefresh* live_;
};

}  // namespace hushnow
