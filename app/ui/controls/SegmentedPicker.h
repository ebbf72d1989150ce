#pragma once

#include <QStringList>
#include <QWidget>

namespace hushnow {

// A row of equally wide segments, one selected. An optional title sits to the
// left. `activated` reports the user's choice; setCurrentIndex shows one.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(QStringList segments, QWidget* parent = nullptr);

    QStringList segments() const { return segments_; }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    void setTitle(const QString& title);
    QString title() const { return title_; }

    // The segment under x, or -1.
    int segmentAt(double x) const;
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double titleWidth() const;
    void choose(int index);

    QStringList segments_;
    QString title_;
    int current_ = 0;
    int pressed_ = -1;
    int hovered_ = -1;
};

}  // namespace hushnow
