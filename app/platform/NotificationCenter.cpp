#include "app/platform/NotificationCenter.h"

namespace hushnow {

NotificationCenter& NotificationCenter::shared() {
    // Never destroyed, so a receiver that outlives main() never finds it gone.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

}  // namespace hushnow
