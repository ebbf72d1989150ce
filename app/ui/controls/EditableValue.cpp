/*
 * Shows a number as a small monospaced readout and swaps in a child QLineEdit for typing a new
 * one. Double-clicking the readout calls beginEditing, which fills the field with the plain value,
 * places it and focuses it. Return, Enter or losing focus commit and Escape cancels; both finish
 * in endEditing, which hides the field and emits editingChanged(false). A commit that parses is
 * clamped into the range and emitted as valueEdited, while setValue only repaints. The readout box
 * comes from the formatted text and the alignment, and painting, hover and the double-click test
 * all use it.
 */
#include "app/ui/controls/EditableValue.h"

#include "app/ui/controls/NumberParsing.h"
#include "app/ui/style/Theme.h"
#include "app/ui/style/TouchTarget.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace hushnow {

namespace {

constexpr double horizontalPadding = 3;
constexpr double verticalPadding = 1;
constexpr double cornerRadius = 3;

// One font for measuring, painting and the field, so the field's height matches the readout's.
QFont readoutFont() { return Theme::monospacedFont(TextStyle::caption2); }

}  // namespace

EditableValue::EditableValue(double value, double lower, double upper, Format format, QWidget* parent)
    : QWidget(parent),
      value_(value),
      lower_(lower),
      upper_(upper),
      format_(std::move(format)),
      field_(new QLineEdit(this)) {
    // Mouse tracking delivers moves with no button pressed, which the hover highlight needs.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    field_->setFont(readoutFont());
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field_->setPlaceholderText(QString());
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid palette(mid); border-radius: 4px; padding: 0px 3px;"
                       " background: palette(base); color: palette(text); }"
                       "QLineEdit:focus { border: 1px solid palette(highlight); }"));
    field_->hide();
    // The widget filters the field's keys and its focus-out to finish editing.
    field_->installEventFilter(this);
    // commit returns early when not editing, so reaching it by more than one route does no harm.
    connect(field_, &QLineEdit::returnPressed, this, &EditableValue::commit);
}

void EditableValue::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    // A new value may format to a new width, so the size hint is recomputed.
    updateGeometry();
    update();
}

// The current value is not clamped into the new range; only committed text is.
void EditableValue::setRange(double lower, double upper) {
    lower_ = lower;
    upper_ = upper;
}

void EditableValue::setFormat(Format format) {
    format_ = std::move(format);
    updateGeometry();
    update();
}

void EditableValue::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

// With no format, the plain QString::number text is shown.
QString EditableValue::displayText() const { return format_ ? format_(value_) : QString::number(value_); }

QString EditableValue::text() const { return field_->text(); }

void EditableValue::setText(const QString& text) { field_->setText(text); }

double EditableValue::clamped(double value, double lower, double upper) {
    // When lower exceeds upper the result is upper, since the upper bound is applied last:
    // clamped(5, 10, 0) is 0.
    return std::min(std::max(value, lower), upper);
}

void EditableValue::beginEditing() {
    if (isEditing_) return;
    // Hover is cleared so the highlight does not stay behind while the field covers the readout.
    setHovering(false);
    field_->setText(QString::fromStdString(NumberParsing::plain(value_)));
    placeField();
    // Set before the field is shown and focused, so the event filter already treats the field's
    // events as editing ones.
    isEditing_ = true;
    field_->show();
    field_->setFocus(Qt::OtherFocusReason);
    field_->selectAll();
    update();
    emit editingChanged(true);
}

void EditableValue::commit() {
    if (!isEditing_) return;
    // Read before endEditing hides the field. Text that fails to parse still ends editing, but
    // leaves value_ unchanged and emits nothing.
    const auto parsed = NumberParsing::parse(field_->text().toStdString());
    endEditing();
    if (parsed) {
        // Assigned directly rather than through setValue, so valueEdited is emitted even when the
        // clamped value equals the old one.
        value_ = clamped(*parsed, lower_, upper_);
        update();
        emit valueEdited(value_);
    }
}

void EditableValue::cancelEditing() {
    if (!isEditing_) return;
    endEditing();
}

void EditableValue::endEditing() {
    // Cleared first: hiding the focused field sends it a focus-out, which must not commit again.
    isEditing_ = false;
    field_->hide();
    update();
    emit editingChanged(false);
}

QRectF EditableValue::readoutRect() const {
    const QFontMetricsF fm(readoutFont());
    // The text plus padding, capped at the widget's width: text 50 px wide gives a 56 px box.
    const double w = std::min<double>(fm.horizontalAdvance(displayText()) + 2 * horizontalPadding, width());
    const double h = fm.height() + 2 * verticalPadding;
    double x = 0;
    // Right wins when both the right and centre flags are set; with neither, the box sits at the
    // left.
    if (alignment_ & Qt::AlignRight)
        x = width() - w;
    else if (alignment_ & Qt::AlignHCenter)
        x = (width() - w) / 2;
    return QRectF(x, (height() - h) / 2, w, h);
}

void EditableValue::setHovering(bool hovering) {
    if (hovering == isHovering_) return;
    isHovering_ = hovering;
    update();
}

QSize EditableValue::sizeHint() const {
    const QFontMetricsF fm(readoutFont());
    // At least 40 px wide, and 6 px above the font height but never below the touch target.
    const int w = static_cast<int>(std::ceil(fm.horizontalAdvance(displayText()) + 2 * horizontalPadding));
    return {std::max(w, 40), std::max(static_cast<int>(std::ceil(fm.height())) + 6, touchTargetSize)};
}

QSize EditableValue::minimumSizeHint() const {
    const QFontMetricsF fm(readoutFont());
    // A finger's height to tap, the readout in the middle.
    return {24, std::max(static_cast<int>(std::ceil(fm.height())) + 6, touchTargetSize)};
}

void EditableValue::paintEvent(QPaintEvent*) {
    // While editing, the field covers the widget, so nothing is drawn beneath it.
    if (isEditing_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = readoutRect();
    if (isHovering_) {
        QPainterPath path;
        path.addRoundedRect(r, cornerRadius, cornerRadius);
        p.fillPath(path, Theme::color(ThemeColor::primary, palette(), 0.08));
    }
    p.setFont(readoutFont());
    p.setPen(Theme::color(ThemeColor::secondary, palette()));
    const QRectF textRect = r.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // A box too narrow for the text shows its start rather than cutting both ends.
    const QString text = QFontMetrics(readoutFont())
                             .elidedText(displayText(), Qt::ElideRight, static_cast<int>(std::ceil(textRect.width())));
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void EditableValue::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a double click inside the readout box starts editing; anywhere else it goes to QWidget.
    if (!isEditing_ && readoutRect().contains(event->position())) {
        beginEditing();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void EditableValue::mouseMoveEvent(QMouseEvent* event) {
    setHovering(!isEditing_ && readoutRect().contains(event->position()));
    QWidget::mouseMoveEvent(event);
}

void EditableValue::leaveEvent(QEvent* event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void EditableValue::placeField() {
    // At the readout's own height, where the readout is, however tall the widget.
    const int h = std::min(height(), static_cast<int>(std::ceil(QFontMetricsF(readoutFont()).height())) + 6);
    field_->setGeometry(0, (height() - h) / 2, width(), h);
}

void EditableValue::resizeEvent(QResizeEvent* event) {
    // Keeps the field over the readout even if the widget is resized mid-edit.
    placeField();
    QWidget::resizeEvent(event);
}

void EditableValue::changeEvent(QEvent* event) {
    // Theme colours are taken from the palette, so a palette change repaints.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

bool EditableValue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && isEditing_) {
        if (event->type() == QEvent::KeyPress) {
            // Consumed here, so a dialog around the field neither closes nor runs its default button.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                cancelEditing();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commit();
                return true;
            }
        }
        // Losing focus commits rather than cancels, so clicking elsewhere keeps the typed value;
        // the event still goes on to the field.
        if (event->type() == QEvent::FocusOut) commit();
    }
    // Other events, and every event once editing has ended, reach the field as usual.
    return QWidget::eventFilter(watched, event);
}

}  // namespace hushnow
