#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>

class QScrollArea;

namespace hushnow {

class AppNavigation;
class AudioMonitor;
class AudioOutput;
class LiveMatchBlock;
class LiveRefresh;
class RecorderBlock;
class SavedProfilesBlock;
class Settings;

// The Train tab: what training is, the recorder, the live match with the
// frequency under the pointer to listen to, and the saved profiles.
//
// The view is on screen while it is shown, the Train tab is selected and its
// window is not minimised. Only then do its clocks run fast (the room is
// learned only then) and does it hold the display spectrum. Going off screen
// in any of these ways, or the application quitting, cancels a recording in
// progress and silences every tone and playback.
class TrainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumContentWidth = 720;
    static constexpr int padding = 20;
    static constexpr int sectionSpacing = 18;
    static constexpr std::chrono::milliseconds recorderPeriod{50};
    static constexpr std::chrono::milliseconds matchPeriod{83};  // 1/12 s
    static const QString introductionText;

    TrainView(Settings& settings, AudioMonitor& monitor, AppNavigation& navigation, AudioOutput& output,
              QWidget* parent = nullptr);
    ~TrainView() override;

    bool isOnScreen() const { return onScreen_; }

    RecorderBlock* recorder() const { return recorder_; }
    LiveMatchBlock* liveMatch() const { return liveMatch_; }
    SavedProfilesBlock* savedProfiles() const { return saved_; }
    QScrollArea* scrollArea() const { return scroll_; }
    const LiveRefresh* recorderRefresh() const { return recorderRefresh_; }
    const LiveRefresh* matchRefresh() const { return matchRefresh_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updatePresence();
    void appear();
    void disappear();
    void watchWindow();

    QPointer<AudioMonitor> monitor_;
    AppNavigation& navigation_;
    QPointer<AudioOutput> output_;
    QScrollArea* scroll_;
    RecorderBlock* recorder_;
    LiveMatchBlock* liveMatch_;
    SavedProfilesBlock* saved_;
    LiveRefresh* recorderRefresh_;
    LiveRefresh* matchRefresh_;
    QPointer<QWidget> watchedWindow_;
    bool onScreen_ = false;
    bool quitting_ = false;
};

}  // namespace hushnow
