#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace hushnow {

// Whether a view can be seen: shown, and its window not minimised. A
// minimised window keeps its widgets "visible" to Qt, and on a desktop with
// no tray it may stay minimised all day, so views that refresh ask this
// rather than isVisible. Follows the view into whichever window it is put.
class ScreenPresence : public QObject {
    Q_OBJECT
public:
    explicit ScreenPresence(QWidget* view);

    static bool isOnScreen(const QWidget* view);
    bool isOnScreen() const { return onScreen_; }

signals:
    void changed(bool onScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void update();

    QWidget* view_;
    QPointer<QWidget> window_;
    bool onScreen_ = false;
};

}  // namespace hushnow
