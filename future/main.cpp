// quillora-future: the web page behind the desktop's 未来 button, served over
// HTTP on loopback (TLS ends at the web server in front of it).
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "future/handler.h"
#include "future/listen_socket.h"
#include "future/present.h"
#include "future/server.h"

#ifndef QUILLORA_VERSION
#define QUILLORA_VERSION "0"
#endif

namespace {

constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "Usage: quillora-future [OPTION]...\n"
    "Serves the Quillora future page (生逢何时 · 未来) at /quillora/future.php.\n"
    "\n"
    "  --listen ADDRESS:PORT  where to listen (default 127.0.0.1:8080; port 0 picks a free one);\n"
    "                         a socket handed over by socket activation (LISTEN_FDS) takes its place\n"
    "  --time-zone ZONE       the zone of the server's present (default Asia/Shanghai)\n"
    "  --threads N            event loops, 1 to 256 (default one per core; several instances\n"
    "                         on one machine may share the cores out)\n"
    "  --render QUERY         print the page for the raw query string (e.g. date_time=19860121) and exit\n"
    "  --now \"YYYY-MM-DD HH:MM:SS\"  the present for --render, wall-clock time in the zone\n"
    "  --help                 print this help and exit\n"
    "  --version              print the version and exit\n"
    "Requests are not logged: a birth date is personal data. SIGTERM stops it cleanly:\n"
    "no new connections, the requests already here answered, then exit.\n";

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string zone = "Asia/Shanghai";
  std::optional<std::string> render;
  std::optional<std::string> now;
  unsigned threads = 0;
};

bool parse_listen(std::string_view text, Options& o) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string_view port = text.substr(colon + 1);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return false;
  o.port = std::stoi(std::string(port));
  o.host = std::string(host);
  return o.port <= 65535;
}

int usage_error(const std::string& message) {
  std::cerr << "quillora-future: " << message << " (try --help)\n";
  return EXIT_USAGE;
}

int serve(const Options& o) {
  // The stop signals are taken by this thread alone, in sigwait, so stopping
  // is no work for a signal handler. Threads started later inherit the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  ListenSocket socket = inherited_socket();
  if (!socket.error.empty()) {
    std::cerr << "quillora-future: " << socket.error << "\n";
    return 1;
  }
  if (socket.fd < 0) socket = open_listen_socket(o.host, o.port);
  if (socket.fd < 0) {
    std::cerr << "quillora-future: " << socket.error << "\n";
    return 1;
  }
  Server server({socket.fd, socket.activated, server_zone_name(), o.threads});
  if (!server.start()) {
    std::cerr << "quillora-future: cannot start its event loops\n";
    return 1;
  }
  std::cout << "quillora-future listening on http://" << socket_address(socket.fd) << PAGE_PATH << std::endl;
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  server.stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::cout << USAGE;
      return 0;
    } else if (arg == "--version") {
      std::cout << "quillora-future " QUILLORA_VERSION "\n";
      return 0;
    } else if (arg == "--listen" && has_value) {
      if (!parse_listen(argv[++i], o)) return usage_error("--listen needs ADDRESS:PORT");
    } else if (arg == "--time-zone" && has_value) {
      o.zone = argv[++i];
    } else if (arg == "--threads" && has_value) {
      const std::string_view n = argv[++i];
      if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string_view::npos ||
          std::stoi(std::string(n)) < 1 || std::stoi(std::string(n)) > 256) {
        return usage_error("--threads needs a number from 1 to 256");
      }
      o.threads = static_cast<unsigned>(std::stoi(std::string(n)));
    } else if (arg == "--render" && has_value) {
      o.render = argv[++i];
    } else if (arg == "--now" && has_value) {
      o.now = argv[++i];
    } else {
      return usage_error("unknown option or missing value '" + std::string(arg) + "'");
    }
  }
  if (!set_server_zone(o.zone)) return usage_error("unknown time zone '" + o.zone + "'");
  if (o.now && !o.render) return usage_error("--now goes with --render");
  if (o.render) {
    DateTime present = present_in_server_zone();
    if (o.now) {
      const auto fixed = parse_wall_clock(*o.now);
      if (!fixed) return usage_error("--now needs \"YYYY-MM-DD HH:MM:SS\"");
      present = *fixed;
    }
    const Response page = handle_request("GET", PAGE_PATH, *o.render, present, server_zone_name());
    std::fwrite(page.body.data(), 1, page.body.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return serve(o);
}
