/*
 * Reads the program's arguments into ServerOptions without acting on them. The loop walks the
 * arguments left to right, and an option that takes a value consumes the next argument. Help and
 * version return at once, whatever follows them. Any unknown or incomplete option ends the parse
 * with ServerAction::error and a one-line message. The checks that span several options run after
 * the loop, and with no action chosen the defaults mean serve.
 */
#include "future/options.h"

namespace quillora {

namespace {

// An empty string does not count as digits, so "host:" is refused.
bool all_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// "HOST:PORT" or "[IPv6]:PORT", the port 0..65535.
bool parse_listen(std::string_view text, ServerOptions& o) {
  // The last colon splits host from port, so the colons inside an IPv6 address stay in the host; a
  // leading colon would leave an empty host and is refused.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = text.substr(0, colon);
  // Brackets are stripped only when both are present.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string_view port = text.substr(colon + 1);
  // At most five digits keeps stoi within int; 99999 passes here and is refused by the range check
  // below.
  if (!all_digits(port) || port.size() > 5) return false;
  o.port = std::stoi(std::string(port));
  o.host = std::string(host);
  return o.port <= 65535;
}

ServerOptions error(std::string message) {
  ServerOptions o;
  o.action = ServerAction::error;
  o.error = std::move(message);
  return o;
}

}  // namespace

ServerOptions parse_server_options(std::span<const std::string_view> args) {
  ServerOptions o;
  bool render = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An option in last place has no value, falls to the final branch and is reported as unknown
    // or missing.
    const bool has_value = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") {
      o.action = ServerAction::help;
      return o;
    } else if (arg == "--version") {
      o.action = ServerAction::version;
      return o;
    } else if (arg == "--listen" && has_value) {
      if (!parse_listen(args[++i], o)) return error("--listen needs ADDRESS:PORT");
    } else if (arg == "--time-zone" && has_value) {
      o.zone = args[++i];
    } else if (arg == "--threads" && has_value) {
      const std::string_view n = args[++i];
      // Non-digits or more than three digits become 0, which the range check refuses.
      const int threads = all_digits(n) && n.size() <= 3 ? std::stoi(std::string(n)) : 0;
      if (threads < 1 || threads > 256) return error("--threads needs a number from 1 to 256");
      o.threads = static_cast<unsigned>(threads);
    } else if (arg == "--render" && has_value) {
      o.render = args[++i];
      render = true;
    } else if (arg == "--now" && has_value) {
      o.now = parse_wall_clock(args[++i]);
      if (!o.now) return error("--now needs \"YYYY-MM-DD HH:MM:SS\"");
    } else {
      return error("unknown option or missing value '" + std::string(arg) + "'");
    }
  }
  // Checked after the loop, so --now and --render may come in either order.
  if (o.now && !render) return error("--now goes with --render");
  if (render) o.action = ServerAction::render;
  return o;
}

}  // namespace quillora
