/*
 * Turns the scales that desktops report or users give into the dpi the program draws at, within
 * MIN_DPI..MAX_DPI, and shrinks the dpi in steps when a window would not fit its work area.
 */
#include "ui/scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillora {

namespace {

// A plain decimal number: digits with at most one point, no sign, no exponent.
std::optional<double> plain_decimal(std::string_view text) {
  const std::size_t digits = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  }));
  const std::size_t points = static_cast<std::size_t>(std::count(text.begin(), text.end(), '.'));
  // "1.5" and ".5" pass, while "1e2", "+2", "1.2.3" and any text over 16 characters are refused.
  if (digits == 0 || points > 1 || digits + points != text.size() || text.size() > 16) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int drawing_dpi(long long reported) { return static_cast<int>(std::clamp<long long>(reported, MIN_DPI, MAX_DPI)); }

std::optional<int> dpi_from_scale_text(std::string_view text) {
  const std::optional<double> factor = plain_decimal(text);
  if (!factor || *factor * DESIGN_DPI < MIN_DPI || *factor * DESIGN_DPI > MAX_DPI) return std::nullopt;
  // "1.5" gives 144; "0.9" gives 86.4, below MIN_DPI, so nullopt; "4" gives 384.
  return static_cast<int>(std::lround(*factor * DESIGN_DPI));
}

std::optional<int> dpi_from_resource_text(std::string_view text) {
  const std::optional<double> dpi = plain_decimal(text);
  if (!dpi) return std::nullopt;
  // "144.5" rounds to 145, and "1000" is clamped to 384.
  return drawing_dpi(std::llround(*dpi));  // at most 16 digits: within long long
}

int fitting_dpi(int dpi, int client_width, int client_height, int area_width, int area_height, int frame) {
  const auto fits = [&](int d) {
    const Scale s{d};
    return s.px(client_width) <= area_width && s.px(client_height) + frame <= area_height;
  };
  // A dpi at or below MIN_FIT_DPI is returned as it is, even where the window does not fit.
  if (area_width <= 0 || area_height <= 0 || dpi <= MIN_FIT_DPI || fits(dpi)) return dpi;
  // The first candidate is the multiple of 8 strictly below dpi: 144 gives 136, and 150 gives 144.
  // The search stops at MIN_FIT_DPI, which is returned even if it still does not fit.
  int d = (dpi - 1) / FIT_DPI_STEP * FIT_DPI_STEP;
  while (d > MIN_FIT_DPI && !fits(d)) d -= FIT_DPI_STEP;
  return std::max(d, MIN_FIT_DPI);
}

}  // namespace quillora
