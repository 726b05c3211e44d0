// The date work of the once-a-second report: one conversion, seven intervals.
#include <benchmark/benchmark.h>

#include "datetime/datetime.h"

using namespace quillora;

namespace {

const DateTime NOW = 45352.416666666664;  // 2024-03-01 10:00:00

void BM_text_to_datetime_birth(benchmark::State& state) {
  // The box text with the suffix, as 出生时刻 builds it.
  for (auto _ : state) benchmark::DoNotOptimize(text_to_datetime("199006150时0分1秒"));
}
BENCHMARK(BM_text_to_datetime_birth);

void BM_text_to_datetime_birthday(benchmark::State& state) {
  // The same shape in a later year, as 今年生日 builds it.
  for (auto _ : state) benchmark::DoNotOptimize(text_to_datetime("202406150时0分1秒"));
}
BENCHMARK(BM_text_to_datetime_birthday);

void BM_time_interval(benchmark::State& state) {
  // Converted once, outside the loop, so only the interval is timed.
  const DateTime birth = text_to_datetime("199006150时0分1秒");
  const auto unit = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(time_interval(NOW, birth, unit));
}
// The argument is passed as the unit, one run for each value from 1 to 8.
BENCHMARK(BM_time_interval)->DenseRange(1, 8);

void BM_report_date_work(benchmark::State& state) {
  // The same seven units, in the same order, as 报告单位.
  constexpr std::int32_t UNITS[7] = {UNIT_YEAR, UNIT_MONTH, UNIT_WEEK, UNIT_DAY, UNIT_HOUR, UNIT_MINUTE, UNIT_SECOND};
  for (auto _ : state) {
    // Converted inside the loop, as each tick converts the birth again.
    const DateTime birth = text_to_datetime("199006150时0分1秒");
    for (std::int32_t unit : UNITS) benchmark::DoNotOptimize(time_interval(NOW, birth, unit));
  }
}
BENCHMARK(BM_report_date_work);

}  // namespace
