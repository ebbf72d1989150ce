#pragma once

#include "app/settings/Settings.h"

#include <QAbstractAnimation>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace hushnow::test {

// A settings store over a fresh preferences file.
struct ScratchSettings {
    QTemporaryDir folder;
    std::unique_ptr<Settings> settings;
    ScratchSettings();
};

// The offscreen platform's displays, as in screens.json: "Left" (primary)
// 1280 x 800 at 0,0 and "Right" 1024 x 768 at 1280,0. Changing them makes Qt
// add, remove or move screens as a real display change would.
namespace OffscreenScreens {
QJsonArray initial();
QJsonObject screen(const QString& name, int x, int y, int width, int height);
void set(const QJsonArray& screens);
}  // namespace OffscreenScreens

// Runs every Qt animation on a clock the test moves, so fades take no real
// time and their progress can be looked at exactly.
class SimulatedAnimationTime {
public:
    SimulatedAnimationTime();
    ~SimulatedAnimationTime();
    void advance(int milliseconds);

private:
    class Driver;
    std::unique_ptr<Driver> driver_;
};

}  // namespace hushnow::test
