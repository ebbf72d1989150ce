#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace hushnow::test {

// The largest difference of any colour channel between two images of the
// same size, in levels: antialiasing of the same shape reached by another
// route may round a level or two differently.
inline int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

}  // namespace hushnow::test
