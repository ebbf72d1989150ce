#pragma once

#include <QString>
#include <QWidget>

class QAction;

namespace hushnow {

// One entry of the preset menu: the preset's name with its detail under it,
// wrapped, in the smaller caption type and the secondary colour, and a check
// mark while it is the active preset. Clicking it, or Return while it has the
// keyboard, triggers its action and closes the menu it sits in.
class PresetMenuEntry : public QWidget {
    Q_OBJECT
public:
    // How wide the detail may run before it wraps.
    static constexpr int detailWidth = 300;

    PresetMenuEntry(const QString& name, const QString& detail, QAction* action, QWidget* parent = nullptr);

    QString name() const { return name_; }
    QString detail() const { return detail_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose();
    QFont detailFont() const;
    // The detail's wrapped box, from the detail's top-left corner.
    QRect detailBox() const;
    bool isActive() const { return hovered_ || hasFocus(); }

    QString name_;
    QString detail_;
    QAction* action_;
    bool hovered_ = false;
};

}  // namespace hushnow
