/*
 * Each height is the larger of the floor and the share, rounded to whole pixels: a 400-pixel body
 * gives the level graph max(150, 112) = 150, and a 1000-pixel body gives it 280.
 */
#include "app/ui/home/ScopeLayout.h"

#include <algorithm>
#include <cmath>

namespace hushnow {

int ScopeLayout::levelGraphHeight(double bodyHeight) {
    return static_cast<int>(std::lround(std::max(levelGraphFloor, levelGraphShare * bodyHeight)));
}

int ScopeLayout::columnGraphHeight(double bodyHeight) {
    return static_cast<int>(std::lround(std::max(columnGraphFloor, columnGraphShare * bodyHeight)));
}

}  // namespace hushnow
