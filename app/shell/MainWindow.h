#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>

namespace hushnow {

class MainView;
class Preferences;

// The window with the tabs. It keeps its frame in the preferences under
// "HushNowMainWindow", so it opens where the user last left it; the first
// time it opens at 1040 × 860 in the middle of the screen. Closing it only
// hides it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int initialWidth = 1040;
    static constexpr int initialHeight = 860;
    static constexpr const char* frameKey = "HushNowMainWindow";
    // How long the frame must stay put before it is written down.
    static constexpr int frameSaveDelayMs = 500;

    MainWindow(Preferences& preferences, MainView* view, QWidget* parent = nullptr);

    MainView* view() const { return view_; }

    // Centres the window at its first size on the primary screen, then takes
    // the saved frame where there is one.
    void restoreFrame();
    void saveFrame();
    // Asked at every close: when it answers true the window is minimised
    // instead (it is then the only way back to a running program).
    void setKeepOnClose(std::function<bool()> keep) { keepOnClose_ = std::move(keep); }

signals:
    // The user (or the program) is closing the window.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void frameChanged();

    Preferences& preferences_;
    MainView* view_;
    QTimer frameSave_;
    bool restoring_ = false;
    std::function<bool()> keepOnClose_;
};

}  // namespace hushnow
