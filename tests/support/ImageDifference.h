#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace hushnow::test {

// The largest difference of any colour channel at one pixel of two images.
inline int channelDifference(QRgb p, QRgb q) {
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}

// The largest such difference between two images of the same size, in
// levels: antialiasing of the same shape reached by another route may round
// a level or two differently.
inline int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, channelDifference(a.pixel(x, y), b.pixel(x, y)));
    return largest;
}

// Its mean over the pixels: how far two pictures differ as a whole.
inline double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) sum += channelDifference(a.pixel(x, y), b.pixel(x, y));
    return a.isNull() ? 0 : sum / (static_cast<double>(a.width()) * a.height());
}

}  // namespace hushnow::test
