#pragma once

namespace hushnow {

// How tall the scope view's graphs are for the height the scrolling body has:
// the level strip takes 28 % of it and the column graphs 22 %, each with a floor
// so a short window keeps them readable.
struct ScopeLayout {
    static constexpr double levelGraphFloor = 150;
    static constexpr double levelGraphShare = 0.28;
    static constexpr double columnGraphFloor = 130;
    static constexpr double columnGraphShare = 0.22;

    static int levelGraphHeight(double bodyHeight);
    static int columnGraphHeight(double bodyHeight);
};

}  // namespace hushnow
