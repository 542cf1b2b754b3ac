#include "layout.h"

#include <cstdint>

namespace nestwork {

int MulDivRounded(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  std::int64_t divisor = denominator;
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  const std::int64_t half = divisor / 2;
  const std::int64_t result = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
  if (result > INT32_MAX || result < -INT32_MAX) return -1;
  return static_cast<int>(result);
}

int ScalePercentForDpi(int dpi) {
  return MulDivRounded(dpi, 100, kBaseDpi);
}

int Scaled(int units, int scalePercent) {
  return MulDivRounded(units, scalePercent, 100);
}

Rect Scaled(const Rect& units, int scalePercent) {
  return {Scaled(units.x, scalePercent), Scaled(units.y, scalePercent), Scaled(units.width, scalePercent),
          Scaled(units.height, scalePercent)};
}

int FontHeightForDpi(int points, int dpi) {
  return -MulDivRounded(points, dpi, 72);
}

}  // namespace nestwork
