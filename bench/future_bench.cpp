// The web page's handler alone, without sockets: the page for an accepted
// date (calendar words, milestone searches, markup), an error page, and its
// parts on their own: the facts, the weeks picture, escaping, query decoding.
#include <benchmark/benchmark.h>

#include "future/birth_input.h"
#include "future/calendar.h"
#include "future/escape.h"
#include "future/facts.h"
#include "future/handler.h"
#include "future/milestones.h"
#include "future/query.h"
#include "future/weeks.h"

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

BirthInput birth_input(std::string_view query) { return read_birth_input(read_date_query(query), PRESENT); }

void BM_future_facts(benchmark::State& state) {
  const BirthInput in = birth_input("date_time=19860121");
  for (auto _ : state) benchmark::DoNotOptimize(future_facts(in, PRESENT));
}
BENCHMARK(BM_future_facts);

// The picture's rows and marks, then its markup, with the page's milestones.
std::vector<std::int64_t> milestone_seconds(const BirthInput& in) {
  const FutureFacts facts = future_facts(in, PRESENT);
  std::vector<std::int64_t> seconds;
  for (const Milestone& m : facts.passed) seconds.push_back(m.second);
  for (const Milestone& m : facts.milestones) seconds.push_back(m.second);
  return seconds;
}

void BM_life_in_weeks(benchmark::State& state) {
  const BirthInput in = birth_input("date_time=19860121");
  const auto seconds = milestone_seconds(in);
  for (auto _ : state) benchmark::DoNotOptimize(life_in_weeks(in, PRESENT, seconds));
}
BENCHMARK(BM_life_in_weeks);

void BM_weeks_figure(benchmark::State& state) {
  const BirthInput in = birth_input("date_time=19860121");
  const LifeInWeeks weeks = life_in_weeks(in, PRESENT, milestone_seconds(in));
  std::string out;
  for (auto _ : state) {
    out.clear();
    append_weeks_figure(out, weeks);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_weeks_figure);

// A date's words as the page escapes them, some forty times a page.
void BM_escape(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    append_escaped(out, "1986年1月21日 星期二 00:00:01");
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_escape);

void BM_query(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_date_query("utm=x&date_time=%D2%BB%BE%C5&b=2"));
}
BENCHMARK(BM_query);

}  // namespace
