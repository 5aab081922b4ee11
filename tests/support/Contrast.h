#pragma once
// The contrast ratio of two colours as readability guidelines define it: 1 for equal colours,
// 21 for black on white; text wants 4.5 or more.

#include <QColor>
#include <algorithm>
#include <cmath>

namespace tarvik::test {

inline double luminance(const QColor& c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

inline double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace tarvik::test
