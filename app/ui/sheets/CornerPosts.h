#pragma once

#include <QWidget>

namespace hushnow {

class Settings;

// The side-chain band's two corners as posts standing on the spectrum graph,
// each dragged sideways to move its corner. Lies over the graph with the same
// geometry; presses away from a post are not its business.
class CornerPosts : public QWidget {
    Q_OBJECT
public:
    enum class Post { lowCut, highCut };

    static constexpr double postWidth = 60;
    // A press becomes a drag after this many pixels.
    static constexpr double dragDistance = 10;

    CornerPosts(Settings& settings, double minHz, double maxHz, QWidget* parent = nullptr);

    double postX(Post post) const;
    // Moves a post's corner to the frequency under x, within the corners' bounds.
    void dragTo(Post post, double x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintPost(QPainter& painter, Post post) const;

    Settings& settings_;
    double minHz_;
    double maxHz_;
    int pressed_ = -1;  // a Post, or -1
    double pressX_ = 0;
    bool dragging_ = false;
};

}  // namespace hushnow
