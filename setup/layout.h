// Window geometry and font sizes of the setup window, in units of 96 DPI scaled by the screen's DPI.
// Free of <windows.h> so that the arithmetic is tested natively.
#pragma once

namespace nestwork {

struct Rect {
  int x;
  int y;
  int width;
  int height;
};

constexpr int kBaseDpi = 96;
constexpr int kClientWidth = 520;
constexpr int kClientHeight = 282;

// The six controls, in creation order.
enum ControlIndex { kTitleLabel, kSubtitleLabel, kStatusLabel, kPathLabel, kActionButton, kCancelButton, kControlCount };

inline constexpr Rect kControlRects[kControlCount] = {
    {28, 22, 440, 32},   // title label
    {28, 58, 440, 20},   // subtitle label
    {28, 92, 460, 76},   // status label
    {28, 176, 460, 34},  // path label
    {28, 222, 136, 34},  // action button
    {176, 222, 100, 34}, // cancel button
};

struct FontSpec {
  int points;
  int weight;
};

constexpr FontSpec kTitleFont = {20, 600};
constexpr FontSpec kBodyFont = {10, 400};
constexpr FontSpec kSmallFont = {8, 400};

// number * numerator / denominator rounded to the nearest integer, halves away from zero,
// with -1 for a zero denominator or a result outside the 32-bit range (the rules of Windows' MulDiv).
int MulDivRounded(int number, int numerator, int denominator);

// 100 at 96 DPI, 150 at 144 DPI.
int ScalePercentForDpi(int dpi);

int Scaled(int units, int scalePercent);
Rect Scaled(const Rect& units, int scalePercent);

// Negative, so that the font's character height (not its cell height) matches the point size.
int FontHeightForDpi(int points, int dpi);

}  // namespace nestwork
