#pragma once

#include <QWidget>

class QVBoxLayout;

namespace hushnow {

class TextLabel;

// One group of a settings form: an optional header over a rounded card whose
// rows are split by hairlines, as grouped forms are drawn.
class FormGroup : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowPadding = 10;
    static constexpr int cornerRadius = 8;

    explicit FormGroup(const QString& header = {}, QWidget* parent = nullptr);

    // A row that takes the card's whole width.
    QWidget* addRow(QWidget* content);
    // A row with a label on the left and the control on the right.
    QWidget* addRow(const QString& label, QWidget* control);

    // Null without a header.
    TextLabel* header() const { return header_; }

private:
    TextLabel* header_ = nullptr;
    QWidget* card_;
    QVBoxLayout* rows_;
};

}  // namespace hushnow
