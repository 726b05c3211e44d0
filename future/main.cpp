// quillora-future: the web page behind the desktop's 未来 button, served over
// HTTP on loopback (TLS ends at the web server in front of it).
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "future/handler.h"
#include "future/listen_socket.h"
#include "future/options.h"
#include "future/present.h"
#include "future/server.h"

#ifndef QUILLORA_VERSION
// Used when the build defines no version; it is pasted as a literal into the --version line.
#define QUILLORA_VERSION "0"
#endif

using namespace quillora;

namespace {

// A bad command line exits with 2, apart from the 1 returned when the server itself fails.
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

int usage_error(const std::string& message) {
  std::cerr << "quillora-future: " << message << " (try --help)\n";
  return EXIT_USAGE;
}

int serve(const ServerOptions& o) {
  // The stop signals are taken by this thread alone, in sigwait, so stopping
  // is no work for a signal handler. Threads started later inherit the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  // Without either, a signal would end the server uncleanly: it does not start.
  if (const int error = pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr); error != 0) {
    std::cerr << "quillora-future: cannot block the stop signals: " << std::strerror(error) << "\n";
    return 1;
  }
  // Without this, writing to a peer that has closed would end the process; ignored, such a write
  // fails with EPIPE instead.
  if (signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
    std::cerr << "quillora-future: cannot ignore SIGPIPE: " << std::strerror(errno) << "\n";
    return 1;
  }

  // An error in a handed-over socket is fatal rather than a reason to fall back to --listen; only
  // when nothing was handed over is a socket opened.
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
  // std::endl flushes, so the line appears at once even when stdout is a pipe or a log.
  std::cout << "quillora-future listening on http://" << socket_address(socket.fd) << PAGE_PATH << std::endl;
  int signal_number = 0;
  // Blocks until SIGTERM or SIGINT arrives; being blocked in every thread, each stays pending for
  // this call instead of taking its default action.
  const int error = sigwait(&stop_signals, &signal_number);
  if (error != 0) std::cerr << "quillora-future: cannot wait for the stop signals: " << std::strerror(error) << "\n";
  // The server is stopped whether sigwait succeeded or not; only the exit status tells them apart.
  server.stop();
  return error != 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is skipped when present; with argc 0 the list is empty.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ServerOptions o = parse_server_options(args);
  switch (o.action) {
    case ServerAction::help: std::cout << USAGE; return 0;
    case ServerAction::version: std::cout << "quillora-future " QUILLORA_VERSION "\n"; return 0;
    case ServerAction::error: return usage_error(o.error);
    case ServerAction::serve:
    case ServerAction::render: break;
  }
  // The zone is set before either action, since both the served page and --render count the
  // present in it.
  if (!set_server_zone(o.zone)) return usage_error("unknown time zone '" + o.zone + "'");
  if (o.action == ServerAction::serve) return serve(o);
  // --now fixes the present for --render; without it the clock is read in the server's zone.
  const std::optional<DateTime> present = o.now ? o.now : present_in_server_zone();
  // --render goes through the same handler as a GET of the page, with the raw query as given.
  const Response page = handle_request("GET", PAGE_PATH, o.render, present, server_zone_name());
  std::fwrite(page.body.data(), 1, page.body.size(), stdout);
  // fwrite's result is not checked, but a failed flush, such as a full disk or a closed pipe,
  // still makes the exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
