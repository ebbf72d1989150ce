#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QScreen;
class QScrollArea;

namespace hushnow {

// A panel that drops from the tray icon: a frameless pop-up window that
// closes when the user clicks anywhere else or presses Escape. It holds one
// content widget at the size the content asks for, and scrolls it where the
// screen is not tall enough. Main thread only.
class Popover : public QWidget {
    Q_OBJECT
public:
    // Space kept free between the popover and the screen's top and bottom.
    static constexpr int screenMargin = 24;
    static constexpr int anchorGap = 4;

    explicit Popover(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    bool isShown() const { return isVisible(); }

    // The content's own size with the height limited to the screen's
    // available height minus screenMargin (and room for a scroll bar then).
    QSize fittingSize(const QScreen* screen) const;

    // Shows the popover below `anchor` (the tray icon, in screen
    // coordinates), above it when the icon is in the lower half of its
    // screen, and at `pointer` when the anchor is empty. Kept on the screen.
    void showAt(const QRect& anchor, const QPoint& pointer);
    // Where showAt() puts a popover of `size`, within `available`.
    static QRect placement(const QSize& size, const QRect& anchor, const QPoint& pointer, const QRect& available);

    // The screen the popover belongs to for `anchor` and `pointer`.
    static QScreen* screenFor(const QRect& anchor, const QPoint& pointer);

    // Closes it as the user would, which also reports closed().
    void performClose() { close(); }

signals:
    // The popover went away, however it was closed.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToContent();

    QWidget* content_;
    QScrollArea* scroll_;
};

}  // namespace hushnow
