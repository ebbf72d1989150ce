#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace hushnow {

// Lays its children out left to right and wraps to a new row when the next one
// would pass the right edge. One spacing serves between neighbours and between rows.
class FlowRow : public QLayout {
    Q_OBJECT
public:
    explicit FlowRow(double spacing, QWidget* parent = nullptr);
    ~FlowRow() override;

    double flowSpacing() const { return spacing_; }

    // The size the children need within a proposed width (none: a single row).
    // Without a proposal the width includes the spacing after the last child.
    static QSizeF measure(std::optional<double> proposedWidth, const std::vector<QSizeF>& sizes, double spacing);
    // Top-left corner of each child within the bounds.
    static std::vector<QPointF> place(const QRectF& bounds, const std::vector<QSizeF>& sizes, double spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> idealSizes() const;

    double spacing_;
    QList<QLayoutItem*> items_;
};

}  // namespace hushnow
