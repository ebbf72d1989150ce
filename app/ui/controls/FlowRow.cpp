/*
 * Lays out its children left to right at their size hints, wrapping onto a new row when the next
 * child would pass the right edge. measure and place are static and share one wrapping rule, so
 * heightForWidth predicts the rows that setGeometry produces. Hidden children are skipped when
 * measuring, placing and working out the minimum size. The layout owns its items and deletes them
 * when it is destroyed.
 */
#include "app/ui/controls/FlowRow.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hushnow {

FlowRow::FlowRow(double spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

QSizeF FlowRow::measure(std::optional<double> proposedWidth, const std::vector<QSizeF>& sizes, double spacing) {
    // With no width given, nothing ever wraps and every child sits in one row.
    const double limit = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    double x = 0, y = 0, rowHeight = 0;
    for (const QSizeF& size : sizes) {
        // A child wraps only if its row already holds something, so a child wider than the limit
        // still gets a row of its own.
        if (x + size.width() > limit && x > 0) {
            y += rowHeight + spacing;
            rowHeight = 0;
            x = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    // With no width given, the width is x, which includes the spacing after the last child: two 50
    // px children with spacing 8 give 116.
    return {proposedWidth.value_or(x), y + rowHeight};
}

std::vector<QPointF> FlowRow::place(const QRectF& bounds, const std::vector<QSizeF>& sizes, double spacing) {
    std::vector<QPointF> corners;
    corners.reserve(sizes.size());
    double x = bounds.left(), y = bounds.top(), rowHeight = 0;
    for (const QSizeF& size : sizes) {
        if (x + size.width() > bounds.right() && x > bounds.left()) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        corners.emplace_back(x, y);
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    return corners;
}

void FlowRow::addItem(QLayoutItem* item) { items_.append(item); }

int FlowRow::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlowRow::itemAt(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

QLayoutItem* FlowRow::takeAt(int index) { return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr; }

// No expanding directions: children keep their ideal sizes rather than stretching.
Qt::Orientations FlowRow::expandingDirections() const { return {}; }

bool FlowRow::hasHeightForWidth() const { return true; }

std::vector<QSizeF> FlowRow::idealSizes() const {
    std::vector<QSizeF> sizes;
    for (QLayoutItem* item : items_) {
        // Hidden children take no room.
        if (item->isEmpty()) continue;
        sizes.emplace_back(item->sizeHint());
    }
    return sizes;
}

int FlowRow::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // Wraps within the width left inside the margins, never less than zero.
    const QSizeF size = measure(std::max(0, width - m.left() - m.right()), idealSizes(), spacing_);
    return static_cast<int>(std::ceil(size.height())) + m.top() + m.bottom();
}

QSize FlowRow::sizeHint() const {
    const QMargins m = contentsMargins();
    const QSizeF size = measure(std::nullopt, idealSizes(), spacing_);
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))) +
           QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowRow::minimumSize() const {
    // Narrow enough to hold the widest child alone on a row.
    QSize size;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRectF bounds = QRectF(rect.marginsRemoved(contentsMargins()));
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) shown.push_back(item);
    const std::vector<QSizeF> sizes = idealSizes();
    const std::vector<QPointF> corners = place(bounds, sizes, spacing_);
    // shown and sizes both skip empty items and keep the same order, so index i pairs each child
    // with its own size and corner.
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(QRect(corners[i].toPoint(), sizes[i].toSize()));
}

}  // namespace hushnow
