#include "app/platform/Clock.h"

#include <time.h>

namespace hushnow {
namespace {

// The boot-time clock: monotonic like the steady clock, but it goes on while
// the machine sleeps, so a suspended laptop shows as a gap between ticks.
class BootClock final : public Clock {
public:
    double now() const override {
        timespec t{};
        clock_gettime(CLOCK_BOOTTIME, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};

}  // namespace

Clock& Clock::system() {
    static BootClock clock;
    return clock;
}

}  // namespace hushnow
