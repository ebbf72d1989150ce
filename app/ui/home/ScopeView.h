#pragma once

#include "app/ui/sheets/SpectrumClaim.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QDialog;
class QScrollArea;

namespace hushnow {

class ListeningPause;

class AppNavigation;
class AudioMonitor;
class BorderedButton;
class EnvelopeColumn;
class InfoHint;
class LevelOverTimeBlock;
class LiveRefresh;
class ScopePresetBar;
class ScopeStatusBar;
class ScopeThresholdRow;
class Settings;
class SpectrumColumn;
class TextLabel;
class TransferCurveColumn;

// The Home tab: one screen that teaches and tunes the detector. Preset bar,
// live status, the level over time, the threshold, and one column per stage
// of a compressor's detector (transfer curve, spectrum, envelope); the footer
// explains whatever the pointer is over. Its clocks run fast only while the
// Home tab is selected and the view is on screen; it holds a claim on the
// display spectrum while shown. The three sheets open window-modal over the
// main window.
class ScopeView : public QWidget {
    Q_OBJECT
public:
    enum class Sheet { transferCurve, spectrum, envelope };

    static constexpr std::chrono::milliseconds graphPeriod{50};
    static constexpr std::chrono::milliseconds statusPeriod{1000 / 15};
    static constexpr std::chrono::milliseconds rangePeriod{1000};
    static constexpr std::chrono::milliseconds cpuPeriod{1000};

    ScopeView(Settings& settings, AudioMonitor& monitor, AppNavigation& navigation, std::function<void()> testOverlay,
              QWidget* parent = nullptr);
    ~ScopeView() override;

    // The pause its status line shows and its pause button drives.
    void setPause(ListeningPause* pause);
    // Where the status line's quiet minutes come from.
    void setQuietSource(std::function<std::optional<double>()> source);

    // True while the Home tab is selected.
    bool isLive() const;
    void openSheet(Sheet sheet);
    // The open sheet of that kind, or null.
    QDialog* sheet(Sheet sheet) const;

    // Every live block once, as one graph tick does.
    void refreshGraphs();

    ScopePresetBar* presetBar() const { return presetBar_; }
    ScopeStatusBar* statusBar() const { return statusBar_; }
    LevelOverTimeBlock* levelBlock() const { return level_; }
    ScopeThresholdRow* thresholdRow() const { return threshold_; }
    TransferCurveColumn* curveColumn() const { return curve_; }
    SpectrumColumn* spectrumColumn() const { return spectrum_; }
    EnvelopeColumn* envelopeColumn() const { return envelope_; }
    BorderedButton* testButton() const { return test_; }
    InfoHint* hint() const { return hint_; }
    QScrollArea* body() const { return body_; }
    const SpectrumClaim& spectrumClaim() const { return claim_; }
    const LiveRefresh* graphRefresh() const { return graphRefresh_; }
    const LiveRefresh* statusRefresh() const { return statusRefresh_; }
    const LiveRefresh* rangeRefresh() const { return rangeRefresh_; }
    const LiveRefresh* cpuRefresh() const { return cpuRefresh_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* footer();
    void setLive(bool live);
    void applyGraphHeights();

    Settings& settings_;
    AudioMonitor& monitor_;
    AppNavigation& navigation_;
    std::function<void()> testOverlay_;
    InfoHint* hint_;
    SpectrumClaim claim_;
    ScopePresetBar* presetBar_;
    ScopeStatusBar* statusBar_;
    QScrollArea* body_;
    LevelOverTimeBlock* level_;
    ScopeThresholdRow* threshold_;
    TransferCurveColumn* curve_;
    SpectrumColumn* spectrum_;
    EnvelopeColumn* envelope_;
    BorderedButton* test_ = nullptr;
    TextLabel* cpu_ = nullptr;
    QPointer<QDialog> sheets_[3];
    LiveRefresh* graphRefresh_;
    LiveRefresh* statusRefresh_;
    LiveRefresh* rangeRefresh_;
    LiveRefresh* cpuRefresh_;
};

}  // namespace hushnow
