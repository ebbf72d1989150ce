#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace hushnow {

// A number readout that turns into a text field on double click. A committed
// text is parsed with NumberParsing, clamped into the range and reported
// through valueEdited; text that does not parse leaves the value alone.
// The caller gives the widget its width; the readout sits inside it by the
// alignment (right by default).
class EditableValue : public QWidget {
    Q_OBJECT
public:
    using Format = std::function<QString(double)>;

    EditableValue(double value, double lower, double upper, Format format, QWidget* parent = nullptr);

    double value() const { return value_; }
    // The binding's side: shows a new value without reporting it back.
    void setValue(double value);
    void setRange(double lower, double upper);
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    void setFormat(Format format);
    void setAlignment(Qt::Alignment alignment);

    QString displayText() const;
    bool isEditing() const { return isEditing_; }
    bool isHovering() const { return isHovering_; }
    QString text() const;
    // The field's text while editing (for tests and for callers that prefill).
    void setText(const QString& text);
    QLineEdit* field() const { return field_; }

    // Raised to the lower bound, then lowered to the upper bound.
    static double clamped(double value, double lower, double upper);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void beginEditing();
    void commit();
    void cancelEditing();

signals:
    void valueEdited(double value);
    void editingChanged(bool editing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRectF readoutRect() const;
    void placeField();
    void setHovering(bool hovering);
    void endEditing();

    double value_;
    double lower_;
    double upper_;
    Format format_;
    Qt::Alignment alignment_ = Qt::AlignRight;
    bool isEditing_ = false;
    bool isHovering_ = false;
    QLineEdit* field_;
};

}  // namespace hushnow
