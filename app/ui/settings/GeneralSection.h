#pragma once

#include "app/platform/PlatformTexts.h"
#include "app/ui/settings/DetectorTuning.h"

#include <QWidget>

#include <chrono>
#include <optional>

class QTimer;

namespace hushnow {

class BorderedButton;
class LaunchAtLogin;
class Settings;
class TextLabel;
class ToggleRow;

// Starting at login (with the desktop's own status and the last error), the
// global shortcut and whether it could be taken, and the detector's reset,
// which offers Undo in place for a while and keeps the tuning it replaced
// until then.
class GeneralSection : public QWidget {
    Q_OBJECT
public:
    GeneralSection(Settings& settings, LaunchAtLogin& loginItem, QWidget* parent = nullptr);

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

    Settings& settings_;
    LaunchAtLogin& loginItem_;
    std::optional<QString> loginError_;
    ToggleRow* login_;
    TextLabel* loginStatus_;
    TextLabel* loginErrorLabel_;
    TextLabel* badge_;
    TextLabel* shortcutNote_;
    BorderedButton* reset_;
    QWidget* undoStrip_;
    BorderedButton* undo_;
    QTimer* undoTimer_;
    std::optional<DetectorTuning> replaced_;
};

}  // namespace hushnow
