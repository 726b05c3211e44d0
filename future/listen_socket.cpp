/*
 * Gets the server's listening socket from one of two sources and describes where it listens.
 * inherited_socket reads the socket-activation variables and takes descriptor 3 only when they
 * name this process and one socket, checking that it listens and streams before making it
 * non-blocking. open_listen_socket resolves host and port and binds the first address that works.
 * Both report failure as a ListenSocket whose error is set and whose fd stays -1; socket_address
 * formats what getsockname reports for either.
 */
#include "future/listen_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillora {

namespace {

constexpr int FIRST_HANDED_FD = 3;  // the service manager's first socket

ListenSocket failure(std::string why) {
  ListenSocket s;
  s.error = std::move(why);
  return s;
}

// O_NONBLOCK is added to the status flags read first, so the others survive; F_SETFD then sets the
// descriptor's own flags, of which FD_CLOEXEC is the one.
bool make_nonblocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// Only a whole non-negative decimal passes: null, empty, "12x", "-1" and a value beyond long's
// range (errno ERANGE) all fail.
bool whole_number(const char* text, long& out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  return errno == 0 && *end == '\0' && out >= 0;
}

}  // namespace

ListenSocket inherited_socket() {
  const char* pid_text = std::getenv("LISTEN_PID");
  const char* fds_text = std::getenv("LISTEN_FDS");
  long pid = 0, fds = 0;
  // present separates no activation from activation gone wrong: with neither variable set, or a
  // LISTEN_PID of another process, the result is empty with no error.
  const bool present = pid_text != nullptr || fds_text != nullptr;
  const bool ours = whole_number(pid_text, pid) && pid == static_cast<long>(getpid());
  const bool counted = whole_number(fds_text, fds);
  // Both numbers were parsed above, so nothing after this reads the variables' texts.
  unsetenv("LISTEN_PID");
  unsetenv("LISTEN_FDS");
  unsetenv("LISTEN_FDNAMES");
  if (!present || !ours) return {};
  if (!counted || fds != 1) return failure("socket activation must hand over exactly one socket, LISTEN_FDS is not 1");
  int listening = 0, type = 0;
  socklen_t length = sizeof listening;
  // SO_ACCEPTCONN is nonzero only after listen(), so a bound or connected socket at descriptor 3
  // is refused.
  if (getsockopt(FIRST_HANDED_FD, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening) {
    return failure("the handed-over descriptor 3 is no listening socket");
  }
  length = sizeof type;
  if (getsockopt(FIRST_HANDED_FD, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
    return failure("the handed-over socket is not a stream socket");
  }
  // errno here is the one left by whichever fcntl call failed inside make_nonblocking.
  if (!make_nonblocking(FIRST_HANDED_FD)) return failure(std::string("descriptor 3: ") + std::strerror(errno));
  ListenSocket s;
  s.fd = FIRST_HANDED_FD;
  s.activated = true;
  return s;
}

ListenSocket open_listen_socket(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    return failure("cannot listen on " + host + ":" + service + ": " + gai_strerror(rc));
  }
  std::string why = "no address";
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    // Creating the socket with these flags gives it what make_nonblocking sets on an inherited
    // one.
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // A restart binds again at once, while the last run's connections linger in TIME_WAIT.
    const int yes = 1;
    const bool reusable = setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0;
    // A burst of new connections (a proxy may open one per request) waits in a long queue.
    if (reusable && bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) {
      freeaddrinfo(found);
      ListenSocket s;
      s.fd = fd;
      return s;
    }
    // why keeps the last address's error; where socket() itself fails it is not updated, so if no
    // socket can be made it stays "no address".
    why = std::strerror(errno);
    close(fd);
  }
  freeaddrinfo(found);
  return failure("cannot listen on " + host + ":" + service + ": " + why);
}

std::string socket_address(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // Asking the bound address means port 0 reads back as the port the kernel picked.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "?";
  char text[INET6_ADDRSTRLEN] = "?";
  // The brackets keep the port's colon apart from the colons of the IPv6 address.
  if (address.ss_family == AF_INET6) {
    const auto* a6 = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &a6->sin6_addr, text, sizeof text);
    return std::string("[") + text + "]:" + std::to_string(ntohs(a6->sin6_port));
  }
  if (address.ss_family == AF_INET) {
    const auto* a4 = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &a4->sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(a4->sin_port));
  }
  return "?";
}

}  // namespace quillora
