#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "ui/scale.h"

using namespace quillora;

namespace {

TEST(Scale, DesignDpiChangesNothing) {
  const Scale one;
  for (int v = -40000; v <= 40000; ++v) ASSERT_EQ(one.px(v), v) << v;
  EXPECT_EQ(one.design_ceil(637), 637);
  EXPECT_EQ(one.design_floor(-33), -33);
}

TEST(Scale, ClientAreaAtCommonScales) {
  const struct {
    int dpi, width, height;
  } cases[] = {
      {120, 993, 796},   // 992.5 and 796.25: halves go up
      {144, 1191, 956},  // 955.5
      {192, 1588, 1274},
      {288, 2382, 1911},
  };
  for (const auto& c : cases) {
    const Rect client = Scale{c.dpi}.rect({0, 0, 794, 637});
    EXPECT_EQ(client.right - client.left, c.width) << c.dpi;
    EXPECT_EQ(client.bottom - client.top, c.height) << c.dpi;
  }
}

// A page moved out of sight and back must land on the same device pixels,
// and a rectangle keeps its scaled width wherever it is moved.
TEST(Scale, PageOffsetsMoveByWholeDevicePixels) {
  for (int dpi : {120, 144, 168, 192, 240, 288}) {
    const Scale s{dpi};
    const int shift = s.px(800);
    ASSERT_EQ(shift * DESIGN_DPI, 800 * dpi) << dpi;  // 800 design pixels are whole device pixels at these scales
    for (int v = -2000; v <= 2000; ++v) {
      ASSERT_EQ(s.px(v - 800), s.px(v) - shift) << dpi << " " << v;
      ASSERT_EQ(s.px(v - 800 + 51) - s.px(v - 800), s.px(v + 51) - s.px(v)) << dpi << " " << v;
    }
  }
}

// A device measurement in design pixels must hold it: the least design length
// whose exact scaled size is not smaller.
TEST(Scale, MeasuredHeightsFitTheirDesignLength) {
  for (int dpi : {96, 120, 144, 192, 384}) {
    const Scale s{dpi};
    for (int device = 0; device <= 2000; ++device) {
      const long long c = s.design_ceil(device);
      ASSERT_GE(c * dpi, 1LL * device * DESIGN_DPI) << dpi << " " << device;
      ASSERT_LT((c - 1) * dpi, 1LL * device * DESIGN_DPI) << dpi << " " << device;
      const long long f = s.design_floor(device);
      ASSERT_LE(f * dpi, 1LL * device * DESIGN_DPI) << dpi << " " << device;
      ASSERT_GT((f + 1) * dpi, 1LL * device * DESIGN_DPI) << dpi << " " << device;
    }
  }
}

TEST(Scale, ScaleFactorTexts) {
  const struct {
    std::string_view text;
    std::optional<int> dpi;
    const char* why;
  } cases[] = {
      {"1", 96, "no scaling"},
      {"1.5", 144, ""},
      {"2", 192, ""},
      {"2.0", 192, ""},
      {"1.25", 120, ""},
      {"4", 384, "the largest"},
      {"0.5", std::nullopt, "smaller than designed"},
      {"4.5", std::nullopt, "too large"},
      {"", std::nullopt, "empty"},
      {"1,5", std::nullopt, "a comma is no decimal point here"},
      {"-2", std::nullopt, "a sign"},
      {"2e0", std::nullopt, "an exponent"},
      {" 2", std::nullopt, "space"},
      {"1.5.1", std::nullopt, "two points"},
      {".", std::nullopt, "no digits"},
      {"150%", std::nullopt, "a percentage"},
      {"99999999999999999999", std::nullopt, "too long"},
  };
  for (const auto& c : cases) EXPECT_EQ(dpi_from_scale_text(c.text), c.dpi) << "'" << c.text << "' " << c.why;
}

// Every desktop's reported DPI goes through this one rule: the Windows
// program's monitors (WM_DPICHANGED's word) and the Linux program's Xft.dpi.
TEST(Scale, ReportedDpiWithinDrawingLimits) {
  const struct {
    long long reported;
    int dpi;
    const char* why;
  } cases[] = {
      {96, 96, "100 %"},
      {120, 120, "125 %, as reported"},
      {144, 144, "150 %"},
      {384, 384, "400 %, the largest drawn"},
      {95, 96, "never smaller than designed"},
      {48, 96, "half the design"},
      {0, 96, "no answer"},
      {-1, 96, "nonsense"},
      {385, 384, "just over the largest"},
      {480, 384, "500 %, drawn at 400 %"},
      {1536, 384, ""},
      {65535, 384, "the largest a message's word holds"},
      {4294967295LL, 384, "the largest a UINT holds"},
  };
  for (const auto& c : cases) EXPECT_EQ(drawing_dpi(c.reported), c.dpi) << c.reported << " " << c.why;
}

TEST(Scale, XftDpiResourceTexts) {
  const struct {
    std::string_view text;
    std::optional<int> dpi;
    const char* why;
  } cases[] = {
      {"96", 96, ""},
      {"144", 144, ""},
      {"192", 192, ""},
      {"144.0", 144, "desktops may write a fraction"},
      {"120.4", 120, "rounded"},
      {"72", 96, "never smaller than designed"},
      {"0", 96, ""},
      {"1000", 384, "at most 400 %"},
      {"abc", std::nullopt, "not a number"},
      {"", std::nullopt, "empty"},
      {"-144", std::nullopt, "a sign"},
  };
  for (const auto& c : cases) EXPECT_EQ(dpi_from_resource_text(c.text), c.dpi) << "'" << c.text << "' " << c.why;
}

// The main window's client area, 794 x 637 design pixels, on screens of
// several sizes: the work area in the program's pixels (a Wayland output's
// logical size, whole; X11's work area in device pixels), the frame the
// desktop takes from its height.
TEST(Scale, FittingDpiOnScreensOfSeveralSizes) {
  const struct {
    int dpi, area_w, area_h, frame, chosen;
    const char* why;
  } cases[] = {
      {96, 1366, 768, 80, 96, "sway's 1366 x 768: unchanged"},
      {96, 1600, 1000, 80, 96, "GNOME at 100 % on 1600 x 1000"},
      {96, 1366, 741, 80, 96, "KWin's output nested in sway"},
      {192, 1366, 768, 80, 96, "QUILLORA_SCALE=2 on Wayland, 1366 x 768: 637 + 80 of 768"},
      {144, 2560, 1600, 72, 144, "X11 at 144 dpi on 2560 x 1600: unchanged"},
      {192, 2560, 1600, 96, 192, "X11 at 192 dpi on 2560 x 1600: unchanged"},
      {100, 1366, 768, 48, 100, "fits: kept though not a multiple of 3"},
      {96, 800, 500, 80, 56, "GNOME at 200 % on 1600 x 1000: 372 + 80 of 500"},
      {96, 853, 533, 80, 64, "150 % on 1280 x 800: 425 + 80 of 533"},
      {96, 640, 400, 80, 48, "the same as FLTK counts it at 150 % (scale 2 for the output): 319 + 80"},
      {144, 1280, 768, 72, 104, "X11 at 144 dpi on 1280 x 800, a 32-pixel panel: 690 + 72 of 768"},
      {96, 640, 1000, 0, 72, "too narrow: 596 of 640 (80 dpi: 662)"},
      {96, 320, 240, 80, MIN_FIT_DPI, "nothing fits: half the design, the least"},
      {96, 0, 0, 80, 96, "no work area known"},
      {96, 1600, -5, 80, 96, "no work area known"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitting_dpi(c.dpi, 794, 637, c.area_w, c.area_h, c.frame), c.chosen) << c.why;
  }
}

// Whatever the screen, a lowered dpi is the largest step that fits, where
// both fonts and the big one's half-width characters are whole pixels.
TEST(Scale, FittingDpiIsTheLargestThatFits) {
  const auto fits = [](int d, int w, int h, int frame) {
    return Scale{d}.px(794) <= w && Scale{d}.px(637) + frame <= h;
  };
  for (int dpi : {96, 120, 144, 192, 384}) {
    for (int w = 300; w <= 3000; w += 37) {
      for (int h = 250; h <= 2000; h += 29) {
        const int d = fitting_dpi(dpi, 794, 637, w, h, 80);
        if (fits(dpi, w, h, 80)) {
          ASSERT_EQ(d, dpi) << w << "x" << h;
          continue;
        }
        ASSERT_LT(d, dpi) << w << "x" << h;
        ASSERT_EQ(d % FIT_DPI_STEP, 0) << w << "x" << h;
        ASSERT_EQ(Scale{d}.px(24) * DESIGN_DPI, 24 * d) << d;
        ASSERT_EQ(Scale{d}.px(12) * DESIGN_DPI, 12 * d) << d;
        ASSERT_GE(d, MIN_FIT_DPI) << w << "x" << h;
        if (d > MIN_FIT_DPI) {
          ASSERT_TRUE(fits(d, w, h, 80)) << dpi << " " << w << "x" << h;
        }
        if (d + FIT_DPI_STEP < dpi) {
          ASSERT_FALSE(fits(d + FIT_DPI_STEP, w, h, 80)) << dpi << " " << w << "x" << h;
        }
      }
    }
  }
}

}  // namespace
