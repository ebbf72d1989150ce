#include "app/platform/Clock.h"

#include <chrono>

namespace hushnow {
namespace {

class SteadyClock final : public Clock {
public:
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

}  // namespace

Clock& Clock::system() {
    static SteadyClock clock;
    return clock;
}

}  // namespace hushnow
