#pragma once

#include <QString>
#include <QWidget>

namespace hushnow {

class TextLabel;

// How strongly one profile matches the room right now: its name, a bar that
// is empty at -70 dB and full at -10 dB, and the score in dB.
class MatchRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int nameWidth = 120;
    static constexpr int scoreWidth = 52;
    static constexpr double noScore = -120;

    explicit MatchRow(QWidget* parent = nullptr);

    void setMatch(const QString& name, bool enabled, double scoreDb);

    // (score + 70) / 60, limited to 0...1.
    static double barFraction(double scoreDb);
    // "%.0f dB", or "--" at -119 dB and below.
    static QString scoreText(double scoreDb);

    QString name() const;
    QString shownScore() const;
    double fraction() const { return fraction_; }
    bool isEnabledProfile() const { return enabled_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF barRect() const;

    TextLabel* name_;
    TextLabel* score_;
    double fraction_ = 0;
    bool enabled_ = true;
};

}  // namespace hushnow
