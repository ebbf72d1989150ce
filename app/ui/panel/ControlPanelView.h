#pragma once

#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace hushnow {

class AppNavigation;
class AudioMonitor;
class BallisticsBlock;
class BorderedButton;
class DetectionCircuitBlock;
class DetectorBlock;
class LevelReadoutBlock;
class ListeningPause;
class ListeningHeader;
class LiveRefresh;
class MiniScope;
class QuietLine;
class Settings;
class ThresholdBlock;

// The popover's content, in one narrow column: whether the monitor listens,
// the live level against the threshold with small scopes, the controls a
// teacher changes in the moment, and a footer that tests the sign, opens the
// main window and quits. It reads and writes the settings and the monitor
// directly; every change takes effect through the settings' own reactions.
//
// Its live blocks refresh quickly only while the popover is shown (and the
// panel is on screen), otherwise once an hour. The popover's owner claims
// the display spectrum while the popover is open; the panel only reads it.
class ControlPanelView : public QWidget {
    Q_OBJECT
public:
    // Supplied by the popover's owner; the panel only calls them.
    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> openScope;
        std::function<void()> testOverlay;
        std::function<void()> quit;
    };

    static constexpr int panelWidth = 380;
    static constexpr int padding = 16;
    static constexpr int blockSpacing = 14;
    static constexpr std::chrono::milliseconds headerPeriod{100};
    static constexpr std::chrono::milliseconds meterPeriod{50};
    static constexpr std::chrono::milliseconds scopePeriod{50};

    ControlPanelView(Settings& settings, AudioMonitor& monitor, AppNavigation& navigation, Actions actions,
                     QWidget* parent = nullptr);

    // The pause its header shows and drives.
    void setPause(ListeningPause* pause);
    // Where the quiet line under the header reads the lesson's quiet seconds.
    void setQuietSource(std::function<std::optional<double>()> source);
    QuietLine* quietLine() const { return quiet_; }

    // True while the popover is shown.
    bool isLive() const;

    ListeningHeader* header() const { return header_; }
    MiniScope* miniScope() const { return scope_; }
    LevelReadoutBlock* levelReadout() const { return readout_; }
    ThresholdBlock* thresholdBlock() const { return threshold_; }
    DetectorBlock* detectorBlock() const { return detector_; }
    DetectionCircuitBlock* circuitBlock() const { return circuit_; }
    BallisticsBlock* ballisticsBlock() const { return ballistics_; }
    BorderedButton* testButton() const { return test_; }
    BorderedButton* scopeButton() const { return scopeButton_; }
    BorderedButton* settingsButton() const { return settingsButton_; }
    BorderedButton* quitButton() const { return quit_; }

    // The panel's one clock: the meter block and the mini scope refresh at
    // every tick (meterPeriod), the header with the detector's readout at
    // every other (headerPeriod).
    const LiveRefresh* liveRefresh() const { return refresh_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    QWidget* footer();
    void setLive(bool live);

    AppNavigation& navigation_;
    Actions actions_;
    ListeningHeader* header_;
    QuietLine* quiet_;
    MiniScope* scope_;
    LevelReadoutBlock* readout_;
    ThresholdBlock* threshold_;
    DetectorBlock* detector_;
    DetectionCircuitBlock* circuit_;
    BallisticsBlock* ballistics_;
    BorderedButton* test_ = nullptr;
    BorderedButton* scopeButton_ = nullptr;
    BorderedButton* settingsButton_ = nullptr;
    BorderedButton* quit_ = nullptr;
    LiveRefresh* refresh_;
    long refreshes_ = 0;
};

}  // namespace hushnow
