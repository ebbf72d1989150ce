#pragma once

#include "app/ui/controls/RefreshGlide.h"
#include "app/ui/style/Theme.h"

#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <vector>

namespace hushnow {

// A one-line readout whose changed characters roll to their new values, the
// way a mechanical counter turns: up when the number grew, down when it fell.
// Characters are compared from the right, so digits of equal place value
// meet even when the text grows or shrinks by a sign or a digit. Meant for a
// fixed-width font, where each character has its own cell.
//
// A roll moves at the display's rate and stops when it arrives. Marked
// Qt::WA_OpaquePaintEvent, it paints its ancestors' plain fill under the text
// itself (for owners whose background is such a fill).
class RollingText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress)
public:
    static constexpr int rollMs = 120;

    explicit RollingText(QWidget* parent = nullptr);

    // For each character of `to`, the index of the character of `from` that
    // stands in its place (counted from the right, a shared leading sign
    // staying first), or -1 when none does.
    static std::vector<qsizetype> counterparts(const QString& from, const QString& to);
    // Which characters of `to` differ from their counterpart (or have none).
    static std::vector<bool> changedCells(const QString& from, const QString& to);
    // Whether `to` reads as a larger number than `from` (the roll's direction).
    // Texts without a number compare as equal.
    static bool rollsUp(const QString& from, const QString& to);

    QString text() const { return to_; }
    // Shows a new text; it rolls in only while the readout is on screen.
    void setText(const QString& text);
    void setColorRole(ThemeColor role);
    ThemeColor colorRole() const { return role_; }
    bool isRolling() const;

    // The baseline's distance from the top, for lining up neighbours' text.
    int baseline() const;

    double progress() const { return progress_; }
    void setProgress(double progress);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A character drawn once into an image, put where its cell starts.
    struct Glyph {
        QImage image;
        QPoint offset;  // of the image's corner from the cell's whole-pixel left and top
    };
    const Glyph& glyph(QChar c, double cellX, const QColor& color);
    // Lays out the cells of a roll from `from_` to `to_`.
    void prepareRoll();

    QString from_;
    QString to_;
    bool up_ = true;
    double progress_ = 1;
    ThemeColor role_ = ThemeColor::primary;
    RefreshGlide roll_;
    // The whole text laid out, so that a repaint does not shape it again.
    QStaticText whole_;
    // A roll's frames, at the display's rate, copy kept glyph images and
    // repaint only the changed cells: for each cell of `to_`, its left edge
    // and its counterpart in `from_`, and the area the changed cells cover.
    std::vector<double> cellX_;
    std::vector<qsizetype> match_;
    QRect rollArea_;
    QHash<quint32, Glyph> glyphs_;
    QRgb glyphColor_ = 0;
    qreal glyphRatio_ = 0;
};

}  // namespace hushnow
