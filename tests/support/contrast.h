#pragma once
// The contrast of two colours as the accessibility guidelines define it, worked out here,
// independently of the palette's own arithmetic. Header-only: tests without a screen use it too.

#include <QColor>
#include <algorithm>
#include <cmath>

namespace kelvu::test {

inline double relativeLuminance(const QColor& c) {
  const auto linear = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The contrast of two opaque colours, 1 to 21.
inline double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `fg` laid with the opacity `alpha` over the opaque `bg`.
inline QColor over(const QColor& fg, double alpha, const QColor& bg) {
  return QColor::fromRgbF(fg.redF() * alpha + bg.redF() * (1 - alpha),
                          fg.greenF() * alpha + bg.greenF() * (1 - alpha),
                          fg.blueF() * alpha + bg.blueF() * (1 - alpha));
}

}  // namespace kelvu::test
