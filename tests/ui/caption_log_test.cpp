// The caption log's line: when, which label, and the caption on one line.
#include "ui/caption_log.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace quillora;

namespace {

constexpr std::int64_t S = 1765500000LL * 1000000;  // a whole second, in microseconds

TEST(CaptionLog, OneLinePerPaint) {
  struct {
    std::int64_t wall_us;
    const char* caption;
    const char* want;
  } cases[] = {
      {S + 30123, "34 \xC4\xEA\r\n\r\n1063879199 \xC3\xEB", "1765500000.030123\tL\t34 \xC4\xEA\\n\\n1063879199 \xC3\xEB"},
      {-1500000, "x", "-2.500000\tL\tx"},  // before 1970: the second below, and the fraction after it
      {0, "", "0.000000\tL\t"},
  };
  for (const auto& c : cases) EXPECT_EQ(caption_log_line(c.wall_us, "L", c.caption), c.want) << c.want;
}

}  // namespace
