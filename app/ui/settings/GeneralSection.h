#pragma once

#include "app/platform/PlatformTexts.h"
#include "app/ui/settings/DetectorTuning.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QComboBox;
class QTimer;

namespace hushnow {

class BorderedButton;
class LaunchAtLogin;
class Settings;
class TextLabel;
class ToggleRow;

// Starting at login (with the desktop's own status and the last error), the
// global shortcut and whether it could be taken, whether a lesson history is
// kept and for how long, and the detector's reset, which offers Undo in place
// for a while and keeps the tuning it replaced until then.
class GeneralSection : public QWidget {
    Q_OBJECT
public:
    // What the history's switch and retention need of the kept lessons: how
    // many would go, and deleting them all. Unset, nothing is asked.
    struct KeptLessons {
        std::function<int()> count;
        std::function<int(int days)> olderThan;
        std::function<bool()> removeAll;
    };
    // Asks a yes-or-no question; a dialog by default.
    using Confirm = std::function<bool(const QString& title, const QString& text)>;

    GeneralSection(Settings& settings, LaunchAtLogin& loginItem, QWidget* parent = nullptr);

    void setKeptLessons(KeptLessons lessons) { kept_ = std::move(lessons); }
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

    // What the shortcut does here: "That is … all held together …" where it
    // works from any program, else the reason it does not (still waiting for
    // the desktop, only while a HushNow window is active, or not at all).
    static QString shortcutNote(ShortcutReach reach);
    // The shortcut's reach as this run registered it; a shortcut the
    // application could not register reaches nowhere.
    static ShortcutReach shortcutReach(bool registered);
    static QString audioNote();
    // How long Undo is offered after a reset.
    static constexpr std::chrono::seconds undoPeriod{30};
    static const QString resetDoneText;

    ToggleRow* launchAtLogin() const { return login_; }
    TextLabel* loginStatus() const { return loginStatus_; }
    TextLabel* loginError() const { return loginErrorLabel_; }
    const std::optional<QString>& loginErrorText() const { return loginError_; }
    TextLabel* shortcutBadge() const { return badge_; }
    TextLabel* shortcutLine() const { return shortcutNote_; }
    BorderedButton* resetButton() const { return reset_; }
    ToggleRow* keepHistory() const { return history_; }
    QComboBox* retention() const { return retention_; }
    QWidget* undoStrip() const { return undoStrip_; }
    BorderedButton* undoButton() const { return undo_; }
    bool isOfferingUndo() const { return replaced_.has_value(); }

    // Puts the detector's tuning back to its defaults, keeping what it replaced.
    void resetDetector();
    // Puts back what the last reset replaced.
    void undoReset();
    // Ends the offer (when its time is up): the replaced tuning is let go.
    void forgetReset();

    // The login item's state as the desktop now reports it.
    void refresh();

private:
    void switchLogin(bool enabled);
    void switchHistory(bool enabled);
    void chooseRetention(int days);

    Settings& settings_;
    LaunchAtLogin& loginItem_;
    std::optional<QString> loginError_;
    ToggleRow* login_;
    TextLabel* loginStatus_;
    TextLabel* loginErrorLabel_;
    TextLabel* badge_;
    TextLabel* shortcutNote_;
    BorderedButton* reset_;
    ToggleRow* history_;
    QComboBox* retention_;
    KeptLessons kept_;
    Confirm confirm_;
    QWidget* undoStrip_;
    BorderedButton* undo_;
    QTimer* undoTimer_;
    std::optional<DetectorTuning> replaced_;
};

}  // namespace hushnow
