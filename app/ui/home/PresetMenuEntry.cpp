/*
 * Draws a custom menu row: a check-mark column, the preset name, and a word-wrapped detail under
 * it, highlighted while active. Its size hint follows the measured name and detail. A click,
 * Return, Enter or Space calls choose, which closes the chain of menus the row sits in and then
 * triggers the action. Other keys are left to the menu.
 */
#include "app/ui/home/PresetMenuEntry.h"

#include "app/ui/style/Theme.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace hushnow {

namespace {

constexpr int checkColumn = 24;  // the check mark's column, left of the texts
constexpr int rightMargin = 14;
constexpr int topMargin = 4;
constexpr int bottomMargin = 5;
constexpr int lineGap = 1;  // between the name and its detail

}  // namespace

PresetMenuEntry::PresetMenuEntry(const QString& name, const QString& detail, QAction* action, QWidget* parent)
    : QWidget(parent), name_(name), detail_(detail), action_(action) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(name);
    setAccessibleDescription(detail);
    // Repaints when the action changes, such as its checked state, which decides whether the check
    // mark is drawn.
    connect(action_, &QAction::changed, this, qOverload<>(&QWidget::update));
}

QFont PresetMenuEntry::detailFont() const { return Theme::font(TextStyle::caption); }

QRect PresetMenuEntry::detailBox() const {
    // The detail is measured at the fixed detailWidth inside a very tall box, so the height
    // returned is that of the wrapped lines. paintEvent draws the detail into a box of the same
    // height.
    return QFontMetrics(detailFont()).boundingRect(QRect(0, 0, detailWidth, 10000), Qt::TextWordWrap, detail_);
}

QSize PresetMenuEntry::sizeHint() const {
    const QFontMetrics nameMetrics(font());
    const QRect detail = detailBox();
    const int textWidth = std::max(nameMetrics.horizontalAdvance(name_), detail.width());
    // Width is the check column plus the wider text plus the margin, e.g. a 120 px name and a 200
    // px detail give 24 + 200 + 14 = 238. Height stacks the margins, the name line, the gap and
    // the detail.
    return {checkColumn + textWidth + rightMargin,
            topMargin + nameMetrics.height() + lineGap + detail.height() + bottomMargin};
}

void PresetMenuEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    QColor nameColor = pal.color(QPalette::Text);
    QColor detailColor = Theme::color(ThemeColor::secondary, pal);
    if (isActive()) {
        p.fillRect(rect(), pal.color(QPalette::Highlight));
        nameColor = pal.color(QPalette::HighlightedText);
        detailColor = Theme::withOpacity(nameColor, 0.8);
    }
    const QFontMetrics nameMetrics(font());
    const QRect nameBox(checkColumn, topMargin, width() - checkColumn - rightMargin, nameMetrics.height());
    p.setPen(nameColor);
    if (action_->isChecked())
        p.drawText(QRect(0, topMargin, checkColumn, nameMetrics.height()), Qt::AlignCenter, QStringLiteral("\u2713"));
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name_);
    p.setFont(detailFont());
    p.setPen(detailColor);
    // The detail starts one gap below the name box. QRect::bottom() is the last row inside the
    // box, hence the +1.
    p.drawText(QRect(checkColumn, nameBox.bottom() + 1 + lineGap, detailWidth, detailBox().height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, detail_);
}

void PresetMenuEntry::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void PresetMenuEntry::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void PresetMenuEntry::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void PresetMenuEntry::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void PresetMenuEntry::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is released outside the row does not choose it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        choose();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PresetMenuEntry::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            choose();
            return;
        default:
            // The arrows and Escape belong to the menu.
            event->ignore();
    }
}

void PresetMenuEntry::choose() {
    hovered_ = false;
    // A menu closes itself after one of its own entries, not after a widget's:
    // close this one and the menus it hangs from.
    for (QWidget* w = parentWidget(); auto* menu = qobject_cast<QMenu*>(w);) {
        QAction* opener = menu->menuAction();
        menu->close();
        w = nullptr;
        for (QObject* o : opener->associatedObjects())
            if (qobject_cast<QMenu*>(o) && o != menu) w = static_cast<QWidget*>(o);
    }
    // Triggered only after the menus have closed.
    action_->trigger();
}

}  // namespace hushnow
