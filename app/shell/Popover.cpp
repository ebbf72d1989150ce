/*
 * A frameless Qt::Popup window that wraps one content widget in a scroll area inside a one-pixel
 * border. showAt() measures the content, picks a screen and places the window with placement().
 * After that, the event filter watches the content's layout requests, and fitToContent() resizes
 * the window in place, keeping the edge nearest the anchor fixed. Hiding it by any route emits
 * closed().
 */
#include "app/shell/Popover.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace hushnow {
namespace {

constexpr int border = 1;

}  // namespace

Popover::Popover(QWidget* content, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), content_(content), scroll_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("HushNowPopover"));
    // Closing only hides the window, so the same popover and its content can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(border, border, border, border);
    layout->setSpacing(0);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(content_);
    layout->addWidget(scroll_);
    // The content grows and shrinks as its blocks come and go; follow it.
    content_->installEventFilter(this);
}

QSize Popover::fittingSize(const QScreen* screen) const {
    // Takes the largest of the size hint, the minimum size hint and the fixed minimum, then adds
    // the border on each side.
    const QSize wanted =
        content_->sizeHint().expandedTo(content_->minimumSizeHint()).expandedTo(content_->minimumSize());
    QSize size = wanted + QSize(2 * border, 2 * border);
    if (screen) {
        const int limit = screen->availableGeometry().height() - screenMargin;
        if (size.height() > limit) {
            // For content of 300 × 900 on an available height of 800, the height becomes 776 and
            // the width 302 plus the scroll bar's width. The height stays at least 1 on a screen
            // shorter than the margin.
            size.setHeight(std::max(limit, 1));
            size.rwidth() += scroll_->verticalScrollBar()->sizeHint().width();
        }
    }
    return size;
}

QScreen* Popover::screenFor(const QRect& anchor, const QPoint& pointer) {
    // Falls back to the primary screen when no screen holds the point.
    QScreen* screen = QGuiApplication::screenAt(anchor.isEmpty() ? pointer : anchor.center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

QRect Popover::placement(const QSize& size, const QRect& anchor, const QPoint& pointer, const QRect& available) {
    const QPoint reference = anchor.isEmpty() ? pointer : anchor.center();
    // Opens downward when the reference point is above the middle of the available area.
    const bool below = reference.y() < available.center().y();
    int x = reference.x() - size.width() / 2;
    int y;
    if (anchor.isEmpty())
        y = below ? pointer.y() + anchorGap : pointer.y() - anchorGap - size.height();
    else
        y = below ? anchor.bottom() + 1 + anchorGap : anchor.top() - anchorGap - size.height();
    // The max() keeps the upper bound no lower than the lower bound, as std::clamp requires, when
    // the popover is wider or taller than the area; the popover is then pinned to the left or top
    // edge.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

void Popover::showAt(const QRect& anchor, const QPoint& pointer) {
    QScreen* screen = screenFor(anchor, pointer);
    // Polishing the content and activating its layout first makes sizeHint() current before it is
    // measured.
    content_->ensurePolished();
    if (content_->layout()) content_->layout()->activate();
    const QSize size = fittingSize(screen);
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    setGeometry(placement(size, anchor, pointer, available));
    show();
    raise();
    // Raised and activated so that key presses, Escape among them, reach it.
    activateWindow();
}

void Popover::fitToContent() {
    if (!isVisible()) return;
    const QSize size = fittingSize(screen());
    // An unchanged size does nothing, so there is no geometry change on every layout request.
    if (size == this->size()) return;
    const QRect available = screen() ? screen()->availableGeometry() : QRect(pos(), size);
    // Keep the edge next to the tray icon where it is.
    const bool hangsDown = geometry().center().y() < available.center().y();
    QRect frame(pos(), size);
    // In the lower half of the screen the bottom edge stays put and the popover grows upward.
    if (!hangsDown) frame.moveBottom(geometry().bottom());
    const int lowestTop = std::max(available.top(), available.bottom() + 1 - size.height());
    frame.moveTop(std::clamp(frame.top(), available.top(), lowestTop));
    setGeometry(frame);
}

bool Popover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) fitToContent();
    // The event is still passed on, so the content handles it as usual.
    return QWidget::eventFilter(watched, event);
}

void Popover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit closed();
}

void Popover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Popover::paintEvent(QPaintEvent*) {
    // Without a window manager's shadow a popover needs an edge of its own.
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    // Shrunk by one pixel because a one-pixel pen at rect() would draw the right and bottom lines
    // outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace hushnow
