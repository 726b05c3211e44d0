// quillora-future: the web page behind the desktop's 未来 button, served over
// HTTP on loopback (TLS ends at the web server in front of it).
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "future/handler.h"
#include "future/present.h"

#ifndef QUILLORA_VERSION
#define QUILLORA_VERSION "0"
#endif

namespace {

constexpr int EXIT_USAGE = 2;
// Each keep-alive connection holds a thread while it lasts, so the pool is
// sized for a proxy's or a load test's concurrent connections, not for cores.
constexpr std::size_t THREADS = 64;
constexpr std::size_t MAX_BODY = 1024;  // the page takes no body; anything larger is refused unread

constexpr const char* USAGE =
    "Usage: quillora-future [OPTION]...\n"
    "Serves the Quillora future page (生逢何时 · 未来) at /quillora/future.php.\n"
    "\n"
    "  --listen ADDRESS:PORT  where to listen (default 127.0.0.1:8080; port 0 picks a free one)\n"
    "  --time-zone ZONE       the zone of the server's present (default Asia/Shanghai)\n"
    "  --render QUERY         print the page for the raw query string (e.g. date_time=19860121) and exit\n"
    "  --now \"YYYY-MM-DD HH:MM:SS\"  the present for --render, wall-clock time in the zone\n"
    "  --help                 print this help and exit\n"
    "  --version              print the version and exit\n"
    "Requests are not logged: a birth date is personal data.\n";

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string zone = "Asia/Shanghai";
  std::optional<std::string> render;
  std::optional<std::string> now;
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

void apply(const Response& from, httplib::Response& to) {
  to.status = from.status;
  for (const auto& [name, value] : from.headers) {
    if (name != "Content-Type") to.set_header(name, value);
  }
  std::string type = "text/plain; charset=utf-8";
  for (const auto& [name, value] : from.headers) {
    if (name == "Content-Type") type = value;
  }
  to.set_content(from.body, type);
}

int serve(const Options& o) {
  // The signals are taken by one waiting thread, so stopping is no work for a signal handler.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(THREADS); };
  server.set_payload_max_length(MAX_BODY);
  // Small answers on kept-alive connections: without TCP_NODELAY each would
  // wait for the client's delayed acknowledgement (40 ms on Linux).
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000);
  // An idle kept-alive connection holds a thread, and stopping waits for it.
  server.set_keep_alive_timeout(2);
  server.set_read_timeout(5);
  server.set_write_timeout(5);
  // Every request, of any method, goes to the pure handler with the raw
  // target: the library's own path decoding and parameter map are not used.
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    // Compression is the web server's work in front: Debian's library would
    // otherwise brotli-compress every page at its slowest setting. The request
    // is the library's own non-const object, so dropping the header is sound.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    const std::string_view target = req.target;
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
    apply(handle_request(req.method, path, query, present_in_server_zone()), res);
    // The page reads no body: a request that sent one is answered and its
    // connection closed, so the unread bytes are never taken for a request.
    const bool body = req.has_header("Transfer-Encoding") || req.get_header_value<std::uint64_t>("Content-Length") > 0;
    if (body || (req.method != "GET" && req.method != "HEAD")) res.set_header("Connection", "close");
    return httplib::Server::HandlerResponse::Handled;
  });
  // What the library refuses itself (a malformed request line, a target over
  // its 8192-byte limit) still gets the safety headers and a short text.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        for (const auto& [name, value] : safety_headers()) res.set_header(name, value);
        res.set_header("Cache-Control", "no-store");
        res.set_content(std::to_string(res.status) + "\n", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 503;
    for (const auto& [name, value] : safety_headers()) res.set_header(name, value);
    res.set_header("Cache-Control", "no-store");
    res.set_content("503 Service Unavailable\n", "text/plain; charset=utf-8");
  });

  // Debian's libcpp-httplib listens with a backlog of 5: a burst of new
  // connections (a proxy opens one per request) would overflow it, and each
  // dropped handshake costs a client a second. The listening socket is taken
  // here and its backlog raised once it is bound.
  int listening = -1;
  server.set_socket_options([&listening](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = sock;
  });

  int port = o.port;
  if (port == 0) {
    port = server.bind_to_any_port(o.host);
    if (port <= 0) port = -1;
  } else if (!server.bind_to_port(o.host, port)) {
    port = -1;
  }
  if (port < 0) {
    std::cerr << "quillora-future: cannot listen on " << o.host << ":" << o.port << "\n";
    return 1;
  }
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  const bool ipv6 = o.host.find(':') != std::string::npos;
  std::cout << "quillora-future listening on http://" << (ipv6 ? "[" + o.host + "]" : o.host) << ":" << port
            << PAGE_PATH << std::endl;

  std::atomic<bool> finished{false};
  std::thread stopper([&server, &finished, stop_signals] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    // stop() does nothing before the accept loop runs: a signal that came
    // that early waits for it.
    while (!finished && !server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
  });
  const bool ok = server.listen_after_bind();
  finished = true;
  // listen_after_bind also returns when the socket fails; wake the waiting thread then.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return ok ? 0 : 1;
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
    const Response page = handle_request("GET", PAGE_PATH, *o.render, present);
    std::fwrite(page.body.data(), 1, page.body.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return serve(o);
}
