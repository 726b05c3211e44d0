/*
 * Turns the arguments after the program name into one CommandLine and writes the texts that --help
 * and --version print. parse_command_line reads the arguments once, left to right, and returns at
 * the first error. The first of --help or --version decides the action, so "--version --help"
 * prints the version. An error still wins when it comes later: "--help -x" is an error.
 */
#include "app/command_line.h"

#ifndef QUILLORA_VERSION
// Pasted beside the literal in version_text, so the value must be a string literal.
#define QUILLORA_VERSION "0"
#endif

namespace quillora {

CommandLine parse_command_line(std::span<const std::string_view> args) {
  CommandLine result;
  bool options_done = false;
  for (const std::string_view arg : args) {
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      // Only a command still set to run is changed, so the first of --help or --version is kept.
      if (result.action == CommandAction::run) result.action = CommandAction::help;
    } else if (!options_done && arg == "--version") {
      if (result.action == CommandAction::run) result.action = CommandAction::version;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      // "-" alone has size 1 and is taken as the date, not as an option.
      return {CommandAction::error, std::nullopt, "unknown option '" + std::string(arg) + "' (try --help)"};
    } else if (result.date) {
      // A second date is refused even after "--".
      return {CommandAction::error, std::nullopt, "only one birth date may be given (try --help)"};
    } else {
      result.date = std::string(arg);
    }
  }
  return result;
}

std::string usage_text(std::string_view program, std::string_view extra) {
  std::string text = "Usage: " + std::string(program) + " [OPTION]... [YYYYMMDD]\n";
  text +=
      "Quillora (生逢何时): how long you have been alive, renewed every second.\n"
      "\n"
      "  YYYYMMDD    a birth date such as 19860121: the program starts on the\n"
      "              result page, or shows the error line when the date is wrong\n"
      "  --help      print this help and exit\n"
      "  --version   print the version and exit\n";
  text += extra;
  return text;
}

std::string version_text() { return "Quillora " QUILLORA_VERSION "\n"; }

}  // namespace quillora
