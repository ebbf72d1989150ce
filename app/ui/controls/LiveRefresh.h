#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

namespace hushnow {

// The clock of a live block: it calls `tick` at the fast period while the view
// is shown and the owner says it is live (popover open, tab selected), and
// otherwise once an hour, so a view nobody looks at costs nothing.
class LiveRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds idlePeriod{3'600'000};

    LiveRefresh(QWidget* view, std::chrono::milliseconds fastPeriod, std::function<void()> tick);

    void setLive(bool live);
    bool isLive() const { return live_; }
    bool isFast() const;
    std::chrono::milliseconds period() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reschedule();

    QWidget* view_;
    std::chrono::milliseconds fastPeriod_;
    std::function<void()> tick_;
    QTimer timer_;
    bool live_ = true;
};

}  // namespace hushnow
