// The web page's handler alone, without sockets: the page for an accepted
// date (calendar words, milestone searches, markup), an error page, and the
// query decoding on its own.
#include <benchmark/benchmark.h>

#include "future/calendar.h"
#include "future/handler.h"
#include "future/milestones.h"
#include "future/query.h"

using namespace quillora;

namespace {

const DateTime PRESENT = *datetime_from_fields(2024, 3, 1, 10, 0, 0);

void BM_future_page(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(handle_request("GET", PAGE_PATH, "date_time=19860121", PRESENT, "Asia/Shanghai"));
}
BENCHMARK(BM_future_page);

// Each page for another birth than the last: nothing kept from the one before helps.
void BM_future_page_births_alternating(benchmark::State& state) {
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    benchmark::DoNotOptimize(
        handle_request("GET", PAGE_PATH, odd ? "date_time=19860121" : "date_time=19700305", PRESENT, "Asia/Shanghai"));
  }
}
BENCHMARK(BM_future_page_births_alternating);

void BM_calendar_file(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        handle_request("GET", "/quillora/future.ics", "date_time=19860121&tz=Europe%2FBerlin", PRESENT, "Asia/Shanghai"));
  }
}
BENCHMARK(BM_calendar_file);

void BM_error_page(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(handle_request("GET", PAGE_PATH, "date_time=1986abcd", PRESENT, "Asia/Shanghai"));
}
BENCHMARK(BM_error_page);

void BM_static_file(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(handle_request("GET", "/quillora/future.css", "", PRESENT, "Asia/Shanghai"));
}
BENCHMARK(BM_static_file);

void BM_milestones(benchmark::State& state) {
  const DateTime birth = *datetime_from_fields(1986, 1, 21, 0, 0, 1);
  for (auto _ : state) benchmark::DoNotOptimize(milestones_ahead(birth, PRESENT));
}
BENCHMARK(BM_milestones);

void BM_lunar_date(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lunar_date(31433));  // 1986-01-21
}
BENCHMARK(BM_lunar_date);

void BM_next_lunar_birthday(benchmark::State& state) {
  const LunarDate birth = lunar_date(31433);
  for (auto _ : state) benchmark::DoNotOptimize(next_lunar_birthday(birth, 45352));  // after 2024-03-01
}
BENCHMARK(BM_next_lunar_birthday);

void BM_query(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_date_query("utm=x&date_time=%D2%BB%BE%C5&b=2"));
}
BENCHMARK(BM_query);

}  // namespace
