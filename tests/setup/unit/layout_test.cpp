#include "layout.h"

#include <gtest/gtest.h>

namespace nestwork {
namespace {

struct MulDivCase {
  int number, numerator, denominator, expected;
};

TEST(MulDivRounded, RoundsHalvesAwayFromZeroLikeWindows) {
  const MulDivCase cases[] = {
      {520, 150, 100, 780},
      {282, 150, 100, 423},
      {282, 125, 100, 353},      // 352.5 rounds up
      {-282, 125, 100, -353},    // and away from zero when negative
      {282, -125, 100, -353},
      {282, 125, -100, -353},
      {-282, -125, 100, 353},
      {20, 96, 72, 27},          // 26.67
      {10, 96, 72, 13},          // 13.33
      {1, 1, 3, 0},
      {0, -5, 3, 0},
      {7, 3, 0, -1},             // no denominator
      {2147483647, 2, 1, -1},    // outside the 32-bit range
      {-2147483647, 2, 1, -1},
      {2147483647, 2, 2, 2147483647},  // the intermediate product may exceed 32 bits
  };
  for (const MulDivCase& c : cases) {
    EXPECT_EQ(MulDivRounded(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

struct DpiCase {
  int dpi;
  int scalePercent;
  int clientWidth, clientHeight;
  Rect actionButton;
  Rect cancelButton;
  int titleHeight, bodyHeight, smallHeight;
};

TEST(SetupWindowLayout, FollowsTheScreenDpi) {
  const DpiCase cases[] = {
      {96, 100, 520, 282, {28, 222, 136, 34}, {176, 222, 100, 34}, -27, -13, -11},
      {120, 125, 650, 353, {35, 278, 170, 43}, {220, 278, 125, 43}, -33, -17, -13},
      {144, 150, 780, 423, {42, 333, 204, 51}, {264, 333, 150, 51}, -40, -20, -16},
      {192, 200, 1040, 564, {56, 444, 272, 68}, {352, 444, 200, 68}, -53, -27, -21},
  };
  for (const DpiCase& c : cases) {
    SCOPED_TRACE(c.dpi);
    const int percent = ScalePercentForDpi(c.dpi);
    EXPECT_EQ(percent, c.scalePercent);
    EXPECT_EQ(Scaled(kClientWidth, percent), c.clientWidth);
    EXPECT_EQ(Scaled(kClientHeight, percent), c.clientHeight);
    const Rect action = Scaled(kControlRects[kActionButton], percent);
    EXPECT_EQ(action.x, c.actionButton.x);
    EXPECT_EQ(action.y, c.actionButton.y);
    EXPECT_EQ(action.width, c.actionButton.width);
    EXPECT_EQ(action.height, c.actionButton.height);
    const Rect cancel = Scaled(kControlRects[kCancelButton], percent);
    EXPECT_EQ(cancel.x, c.cancelButton.x);
    EXPECT_EQ(cancel.y, c.cancelButton.y);
    EXPECT_EQ(cancel.width, c.cancelButton.width);
    EXPECT_EQ(cancel.height, c.cancelButton.height);
    EXPECT_EQ(FontHeightForDpi(kTitleFont.points, c.dpi), c.titleHeight);
    EXPECT_EQ(FontHeightForDpi(kBodyFont.points, c.dpi), c.bodyHeight);
    EXPECT_EQ(FontHeightForDpi(kSmallFont.points, c.dpi), c.smallHeight);
  }
}

TEST(SetupWindowLayout, ControlsStayInsideTheClientArea) {
  for (int dpi : {96, 120, 144, 168, 192, 288}) {
    const int percent = ScalePercentForDpi(dpi);
    for (const Rect& units : kControlRects) {
      const Rect r = Scaled(units, percent);
      EXPECT_LE(r.x + r.width, Scaled(kClientWidth, percent)) << dpi;
      EXPECT_LE(r.y + r.height, Scaled(kClientHeight, percent)) << dpi;
    }
  }
}

}  // namespace
}  // namespace nestwork
