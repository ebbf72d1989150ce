#include "app/ui/settings/FormGroup.h"

#include "app/ui/controls/TextLabel.h"
#include "app/ui/style/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace hushnow {

namespace {

// The card behind the rows, in the palette's base colour with a faint edge.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::color(ThemeColor::primary, palette(), 0.1), 1));
        p.setBrush(palette().color(QPalette::Base));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), FormGroup::cornerRadius,
                          FormGroup::cornerRadius);
    }
};

// One row of the card; it draws the hairline above itself when a row above
// it is shown, so a row hidden later (the channel picker) takes its line along.
class Row : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!hasShownRowAbove()) return;
        QPainter p(this);
        p.fillRect(QRectF(0, 0, width(), 1), Theme::color(ThemeColor::primary, palette(), 0.1));
    }

private:
    bool hasShownRowAbove() const {
        for (QObject* sibling : parentWidget()->children()) {
            if (sibling == this) return false;
            if (auto* row = dynamic_cast<Row*>(sibling); row && !row->isHidden()) return true;
        }
        return false;
    }
};

}  // namespace

FormGroup::FormGroup(const QString& header, QWidget* parent) : QWidget(parent), card_(new Card) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!header.isEmpty()) {
        header_ = new TextLabel(header, TextStyle::headline);
        header_->setContentsMargins(rowPadding, 0, 0, 0);
        column->addWidget(header_);
    }
    column->addWidget(card_);
    rows_ = new QVBoxLayout(card_);
    rows_->setContentsMargins(rowPadding, 0, rowPadding, 0);
    rows_->setSpacing(0);
}

QWidget* FormGroup::addRow(QWidget* content) {
    auto* row = new Row(card_);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, rowPadding, 0, rowPadding);
    layout->addWidget(content);
    rows_->addWidget(row);
    // A row hidden from outside (the channel picker) takes its hairline with it.
    return row;
}

QWidget* FormGroup::addRow(const QString& label, QWidget* control) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new TextLabel(label, TextStyle::body));
    layout->addStretch(1);
    layout->addWidget(control);
    return addRow(line);
}

}  // namespace hushnow
