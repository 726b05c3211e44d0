// quillora-headless: the program on the in-memory toolkit, driven by commands
// on standard input (see README).
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "text/fatal_error.h"
#include "text/codepage.h"
#include "ui/headless/headless_backend.h"

using namespace quillora;

namespace {

// Prints the fatal box text followed by "exit -1", in the same form as the "exit N" line main
// prints, so a script reading standard output sees an end either way. The box title is ignored.
void print_fatal(std::string_view box_text, std::string_view) {
  std::cout << "fatal " << printable(box_text) << "\nexit -1" << std::endl;
}

// Added to --help only in this program, since only here does --now exist.
constexpr const char* NOW_OPTION = "  --now \"YYYY-MM-DD HH:MM:SS\"  fix the present; it advances with the wait command\n";

}  // namespace

int main(int argc, char** argv) {
  // Built before the arguments are read because --now writes its present into it.
  HeadlessBackend backend(std::cin, std::cout);
  // --now takes its value here; everything else is the programs' common command line.
  std::vector<std::string_view> rest;
  // Takes out each --now and its value and passes every other argument on in order. For example,
  // `--now "2024-03-01 10:00:00" 19860121` leaves rest holding only "19860121". A --now after "--"
  // is still taken here.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--now") {
      rest.emplace_back(argv[i]);
      continue;
    }
    // A missing value, or one that is not in the exact shape or not a real time, is a usage error.
    const auto now = i + 1 < argc ? wall_clock_from_text(argv[i + 1]) : std::nullopt;
    if (!now) {
      std::cerr << "quillora-headless: --now needs \"YYYY-MM-DD HH:MM:SS\"\n";
      return EXIT_USAGE;
    }
    backend.fix_present(*now);
    // Skips the value just consumed.
    ++i;
  }
  const CommandLine command = parse_command_line(rest);
  switch (command.action) {
    case CommandAction::help:
      std::cout << usage_text("quillora-headless", NOW_OPTION) << "Commands are read from standard input.\n";
      return 0;
    case CommandAction::version: std::cout << version_text(); return 0;
    case CommandAction::error: std::cerr << "quillora-headless: " << command.error << "\n"; return EXIT_USAGE;
    case CommandAction::run: break;
  }
  install_backend(&backend);
  set_fatal_error_hook(print_fatal);
  std::optional<std::string> date;
  if (command.date) date = cp936_from_utf8(*command.date);
  const int code = 启动子程序(date);
  // Echoes the exit code on standard output for the script that drives the commands.
  std::cout << "exit " << code << std::endl;
  return code;
}
