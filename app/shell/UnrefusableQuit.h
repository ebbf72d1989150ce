#pragma once

#include <QObject>

namespace hushnow {

// Makes every quit of the application end it: "Quit HushNow", a termination
// signal and the session manager's end of session all arrive as the
// application's quit event, and Qt would first ask each window to close and
// give the quit up if one refuses. HushNow's window refuses on purpose when
// it is the only way back to a listening HushNow (no tray), and a dialog or
// the sign may be up; none of that may keep a logout waiting. Closing a
// window by hand is not a quit and still asks.
// One per process, made after the application object.
class UnrefusableQuit : public QObject {
    Q_OBJECT
public:
    explicit UnrefusableQuit(QObject* parent = nullptr);
    ~UnrefusableQuit() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace hushnow
