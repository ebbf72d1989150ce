#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace hushnow {

class Settings;
class TextLabel;

// One line on how quiet the lesson going on has been: "Quiet for 12 of 20
// minutes this lesson". Hidden until it is given where the quiet seconds come
// from; looks again every few seconds while it is on screen.
class QuietLine : public QWidget {
    Q_OBJECT
public:
    using Source = std::function<std::optional<double>()>;
    static constexpr int refreshMs = 5000;

    explicit QuietLine(Settings& settings, QWidget* parent = nullptr);

    void setSource(Source source);
    void refresh();
    QString text() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Settings& settings_;
    Source source_;
    TextLabel* label_;
    QTimer timer_;
};

}  // namespace hushnow
