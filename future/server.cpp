#include "future/server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <linux/sockios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <latch>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "future/handler.h"
#include "future/http_request.h"
#include "future/http_response.h"
#include "future/present.h"

namespace quillora {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

// A request's head must arrive whole within this, counted from its first byte
// (or from the connection's opening): a byte now and then does not extend it.
constexpr auto HEAD_TIMEOUT = seconds(10);
// Longer than a proxy keeps its idle connections to us (nginx: 60 s), so the
// proxy, not this server, closes them, and never while sending a request.
constexpr auto IDLE_TIMEOUT = seconds(75);
constexpr auto WRITE_TIMEOUT = seconds(10);  // a client that stops reading its answer
constexpr auto LINGER_TIMEOUT = seconds(2);  // reading what a closed-for-writing client still sends
constexpr auto STOP_GRACE = seconds(4);      // then the last connections are closed regardless
constexpr std::size_t READ_CHUNK = 16384;
constexpr std::size_t OUT_HIGH_WATER = 256 * 1024;  // answers waiting for a slow reader: stop reading on
constexpr int MAX_CONNECTIONS = 16384;
// The kernel's buffer for answers not yet read (it doubles this): fixed, so a
// client that never reads cannot make it grow to megabytes.
constexpr int SEND_BUFFER = 64 * 1024;
constexpr int ACCEPT_BATCH = 16;  // connections taken per wake-up before another loop's turn
// Bytes held for clients (unfinished heads, answers not yet taken, here and
// in the kernel's send buffers), shared
// out among the loops: with the connections' own costs at the cap and the
// program's it stays well within the unit's MemoryMax=128M. A loop past its
// share closes its connections whose unfinished work is oldest until it is
// 7/8 full again. A share holds at least a few slow readers' answers, so the
// sum grows past the budget only with more than 32 loops.
constexpr std::size_t BUFFER_BUDGET = 32 * 1024 * 1024;
constexpr std::size_t MIN_LOOP_BUDGET = 1024 * 1024;
// A connection's queued bytes are counted up as answers go out, and looked
// up in the kernel past this (a few pages), when the budget runs short and
// once a second: a visitor who reads at once costs no lookup per answer.
constexpr std::size_t LOOKUP_QUEUED_ABOVE = 64 * 1024;

enum class Phase {
  open,       // reading requests, writing answers
  lingering,  // the last answer is written and our side shut: waiting for the client's end
};

struct Connection {
  std::string in;   // the start of a request not yet complete
  std::string out;  // answer bytes the socket has not taken yet
  std::uint64_t body_left = 0;  // body bytes to read and drop before the next request
  // Answer bytes in the kernel's send buffer: as last seen, plus what was
  // handed over since, so never less than what is there.
  std::size_t queued = 0;
  std::size_t counted = 0;      // bytes of `in`, `out` and `queued` in the budget
  Clock::time_point head_deadline;  // for the request owed or partly here
  Clock::time_point since;          // of the last write, of idleness, or of lingering
  Clock::time_point out_since;      // `out` holds answers not taken since then
  Phase phase = Phase::open;
  bool awaiting_request = true;  // a request is owed (the connection is new) or partly here
  bool close_after = false;      // close once `out` is written
  bool peer_closed = false;      // the client sent its end
  bool held = false;             // whole requests wait in `in` until the answers before them are out
  bool reading = true;           // EPOLLIN is armed
  bool writing = false;          // EPOLLOUT is armed
  bool failed = false;           // the system refused a change to its events: closed after this event
};

// Heap bytes of a buffer (a short one lives inside the string).
std::size_t heap_bytes(const std::string& s) { return s.capacity() > std::string().capacity() ? s.capacity() : 0; }

std::atomic<int> g_connections{0};
std::mutex g_reserve_mutex;
int g_reserve_fd = -1;  // given up for a moment to accept and close a connection when descriptors run out

// Descriptors are the only limit on idle connections: raise the soft limit to
// the hard one. Refused, the server holds as many as the soft limit allows.
int connection_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
      limit = raised;
    } else {
      std::fprintf(stderr, "quillora-future: cannot raise the open-file limit from %llu (%s): fewer idle connections\n",
                   static_cast<unsigned long long>(limit.rlim_cur), std::strerror(errno));
    }
  }
  const auto usable = static_cast<long long>(limit.rlim_cur) - 64;
  return static_cast<int>(std::clamp<long long>(usable, 16, MAX_CONNECTIONS));
}

unsigned cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

class Worker {
 public:
  Worker(int listen_fd, bool activated, const std::string& zone, int limit, std::size_t budget, std::latch& released,
         const std::atomic<bool>& stop_requested)
      : listen_fd_(listen_fd),
        activated_(activated),
        zone_(zone),
        limit_(limit),
        budget_(budget),
        released_(released),
        stop_requested_(stop_requested) {}
  ~Worker() {
    for (auto& [fd, c] : connections_) close_fd(fd);
    if (epoll_fd_ >= 0) close(epoll_fd_);
  }

  bool open(int wake_fd) {
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd_ < 0) return false;
    if (!watch_listener()) return false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wake_fd;
    wake_fd_ = wake_fd;
    return epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd, &ev) == 0;
  }

  void run() {
    std::vector<epoll_event> events(256);
    auto next_sweep = Clock::now() + seconds(1);
    while (true) {
      const int timeout = stopping_ ? 100 : 1000;
      const int n = epoll_wait(epoll_fd_, events.data(), static_cast<int>(events.size()), timeout);
      now_ = Clock::now();
      for (int i = 0; i < n; ++i) dispatch(events[static_cast<std::size_t>(i)]);
      // The wake-up may not have been written: the flag stops the loop all the same.
      if (!stopping_ && stop_requested_.load()) begin_stop();
      if (now_ >= next_sweep || stopping_) {
        if (!listening_ && !stopping_) listening_ = watch_listener();
        sweep();
        next_sweep = now_ + seconds(1);
      }
      if (stopping_ && (connections_.empty() || now_ >= stop_deadline_)) return;
    }
  }

 private:
  void dispatch(const epoll_event& ev) {
    const int fd = ev.data.fd;
    if (fd == listen_fd_) {
      if (stopping_) return;
      // The connections waiting now (a few at most), then to the back of the
      // line: the next one wakes another loop, so they spread over all of them.
      accept_some(ACCEPT_BATCH);
      epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, listen_fd_, nullptr);
      listening_ = watch_listener();  // if refused, the sweep tries again; the other loops accept meanwhile
      return;
    }
    if (fd == wake_fd_) {
      if (!stopping_) begin_stop();
      return;
    }
    const auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    if (ev.events & EPOLLERR) {
      drop(fd);
      return;
    }
    if ((ev.events & EPOLLOUT) && !flush(fd, c)) return;
    if (ev.events & (EPOLLIN | EPOLLHUP | EPOLLRDHUP)) readable(fd, c);
    settle(fd);
  }

  // Each loop waits on the one socket; EPOLLEXCLUSIVE wakes one of them per
  // connection, the first in the socket's line of waiting loops.
  bool watch_listener() {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLEXCLUSIVE;
    ev.data.fd = listen_fd_;
    return epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listen_fd_, &ev) == 0;
  }

  // After an event: a connection the system failed is closed, and its buffers
  // are counted against the budget.
  void settle(int fd) {
    const auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    if (c.failed) {
      drop(fd);
      return;
    }
    count(c);
    if (buffered_ > budget_) shed();
  }

  void count(Connection& c) {
    const std::size_t bytes = heap_bytes(c.in) + heap_bytes(c.out) + c.queued;
    buffered_ = buffered_ - c.counted + bytes;
    c.counted = bytes;
  }

  // Answer bytes the client has not read yet, in the kernel's send buffer.
  static std::size_t unsent(int fd) {
    int n = 0;
    return ioctl(fd, SIOCOUTQ, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  // Over the share: connections holding bytes are closed, the one whose
  // unfinished work began first going first. A visitor's head comes in one
  // piece and its answer is taken at once, so those are the slowest.
  void shed() {
    // The counts of answers sent are upper bounds: what the clients have read
    // since is taken off first, and may be enough.
    for (auto& [fd, c] : connections_) {
      if (buffered_ <= budget_ - budget_ / 8) return;
      if (c.queued == 0) continue;
      c.queued = unsent(fd);
      count(c);
    }
    std::vector<std::pair<Clock::time_point, int>> holders;
    for (const auto& [fd, c] : connections_) {
      if (c.counted == 0) continue;
      // Answers left unread in the kernel since the last write.
      auto began = c.queued > 0 ? c.since : Clock::time_point::max();
      if (!c.in.empty()) began = std::min(began, c.head_deadline - HEAD_TIMEOUT);
      if (!c.out.empty()) began = std::min(began, c.out_since);
      holders.emplace_back(began, fd);
    }
    std::sort(holders.begin(), holders.end());
    for (const auto& [began, fd] : holders) {
      if (buffered_ <= budget_ - budget_ / 8) break;
      drop(fd);
    }
  }

  void accept_some(int at_most) {
    for (int i = 0; i < at_most; ++i) {
      const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE) shed_one();
        return;
      }
      if (g_connections.fetch_add(1) >= limit_) {
        g_connections.fetch_sub(1);
        close(fd);
        continue;
      }
      // Answers go out as written. A socket handed over may be no TCP one
      // (a Unix socket), with nothing to turn off; any other refusal is a broken socket.
      const int yes = 1;
      if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &SEND_BUFFER, sizeof SEND_BUFFER) != 0 ||
          (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes) != 0 && errno != EOPNOTSUPP &&
           errno != ENOPROTOOPT)) {
        g_connections.fetch_sub(1);
        close(fd);
        continue;
      }
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP;
      ev.data.fd = fd;
      if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        g_connections.fetch_sub(1);
        close(fd);
        continue;
      }
      Connection& c = connections_[fd];
      c.head_deadline = Clock::now() + HEAD_TIMEOUT;
    }
  }

  // Out of descriptors: take the oldest waiting connection and close it, so
  // the listening socket does not stay ready and spin this loop.
  void shed_one() {
    std::lock_guard lock(g_reserve_mutex);
    if (g_reserve_fd >= 0) close(g_reserve_fd);
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) close(fd);
    g_reserve_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }

  void begin_stop() {
    stopping_ = true;
    stop_deadline_ = now_ + STOP_GRACE;
    // Connections the kernel has already completed are served, unless they can
    // wait on a handed-over socket for the next process.
    if (!activated_) accept_some(1 << 20);
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, listen_fd_, nullptr);
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, wake_fd_, nullptr);
    released_.count_down();
    // An idle connection may hold a request that arrived just now: read it first.
    std::vector<int> idle;
    for (auto& [fd, c] : connections_) {
      if (c.phase == Phase::open && c.out.empty()) idle.push_back(fd);
    }
    for (const int fd : idle) {
      const auto it = connections_.find(fd);
      if (it != connections_.end()) readable(fd, it->second);
      settle(fd);
    }
  }

  void readable(int fd, Connection& c) {
    if (c.peer_closed) return;
    char buffer[READ_CHUNK];
    while (true) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        if (c.phase == Phase::lingering) continue;
        if (!take(fd, c, std::string_view(buffer, static_cast<std::size_t>(n)))) return;
        if (static_cast<std::size_t>(n) < sizeof buffer || !c.reading) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 || c.phase == Phase::lingering) {
        drop(fd);
        return;
      }
      // The client's end: every whole request already here is answered, in
      // order, then the connection ends once the answers are written.
      c.peer_closed = true;
      set_events(fd, c, false, c.writing);
      take(fd, c, {});
      return;
    }
    if (stopping_ && c.phase == Phase::open && c.out.empty() && !request_pending(c)) finish(fd, c);
  }

  // New bytes for a connection: answers every whole request among them, in
  // order. False when the connection was closed.
  bool take(int fd, Connection& c, std::string_view bytes) {
    std::string_view view = bytes;
    if (!c.in.empty()) {
      c.in.append(bytes);
      view = c.in;
    }
    std::size_t used = 0;
    while (used < view.size() && !c.close_after && c.out.size() < OUT_HIGH_WATER) {
      if (c.body_left > 0) {
        const auto take_now = static_cast<std::size_t>(std::min<std::uint64_t>(c.body_left, view.size() - used));
        used += take_now;
        c.body_left -= take_now;
        continue;
      }
      if (!c.awaiting_request) {
        c.awaiting_request = true;
        c.head_deadline = now_ + HEAD_TIMEOUT;
      }
      const HeadParse p = parse_request_head(view.substr(used));
      if (p.state == HeadState::incomplete) break;
      if (p.state == HeadState::refused) {
        answer_refusal(c, p.status);
        used = view.size();
        break;
      }
      answer(fd, c, p.head);
      c.awaiting_request = false;
      used += p.size;
      c.body_left = p.head.content_length;
    }
    c.held = used < view.size() && !c.close_after && c.out.size() >= OUT_HIGH_WATER;
    const std::string_view rest = view.substr(used);
    if (c.in.empty()) {
      c.in.assign(rest);
    } else {
      c.in.erase(0, used);
    }
    // Nothing more comes after the client's end: an unfinished request is dropped.
    if (c.close_after || (c.peer_closed && !c.held)) c.in.clear();
    if (c.in.empty()) std::string().swap(c.in);  // an idle connection keeps no buffer
    return flush(fd, c);
  }

  std::string_view date() {
    const std::time_t t = std::time(nullptr);
    if (t != date_second_) {
      date_second_ = t;
      date_text_ = http_date(t);
    }
    return date_text_;
  }

  void answer(int fd, Connection& c, const RequestHead& head) {
    if (c.out.empty()) c.out_since = now_;
    const bool close = !head.keep_alive || stopping_;
    try {
      const Response r = handle_request(head.method, head.path, head.query, present_in_server_zone(), zone_);
      const Framing framing{head.method == "HEAD", close, head.http10};
      head_.clear();
      append_response_head(head_, r, framing, date());
      send_or_keep(fd, c, head_, framing.head_only ? std::string_view() : std::string_view(r.body));
    } catch (const std::exception&) {
      // Out of memory, most likely: this answer fails, the server goes on.
      answer_refusal(c, 503);
      return;
    }
    c.close_after = close;
  }

  // An answer goes out as it is, head and body in one call, when none waits
  // before it: no copy of the page. What the socket does not take waits in
  // `out`, and a failure is flush's to meet.
  void send_or_keep(int fd, Connection& c, std::string_view head, std::string_view body) {
    std::size_t sent = 0;
    if (c.out.empty()) {
      iovec parts[2] = {{const_cast<char*>(head.data()), head.size()}, {const_cast<char*>(body.data()), body.size()}};
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = 2;
      ssize_t n = 0;
      do {
        n = sendmsg(fd, &message, MSG_NOSIGNAL);
      } while (n < 0 && errno == EINTR);
      if (n > 0) {
        sent = static_cast<std::size_t>(n);
        c.queued += sent;
        c.since = now_;
      }
    }
    if (sent < head.size()) c.out.append(head.substr(sent));
    c.out.append(body.substr(std::min(body.size(), sent > head.size() ? sent - head.size() : 0)));
  }

  void answer_refusal(Connection& c, int status) {
    if (c.out.empty()) c.out_since = now_;
    append_response(c.out, refusal(status), {false, true, false}, date());
    c.close_after = true;
  }

  // Writes what is owed; false when the connection was closed.
  bool flush(int fd, Connection& c) {
    while (!c.out.empty()) {
      const ssize_t n = send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
      if (n > 0) {
        c.out.erase(0, static_cast<std::size_t>(n));
        c.queued += static_cast<std::size_t>(n);
        c.since = now_;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        c.queued = unsent(fd);
        set_events(fd, c, c.out.size() < OUT_HIGH_WATER && !c.close_after && !c.peer_closed, true);
        return true;
      }
      drop(fd);
      return false;
    }
    std::string().swap(c.out);
    if (c.queued > LOOKUP_QUEUED_ABOVE) c.queued = unsent(fd);
    // Requests left waiting while the answers were too many to hold.
    if (c.held) {
      c.held = false;
      return take(fd, c, {});
    }
    if (c.close_after || c.peer_closed) {
      if (c.peer_closed) {
        drop(fd);
        return false;
      }
      linger(fd, c);
      return true;
    }
    c.since = now_;
    set_events(fd, c, true, false);
    if (stopping_ && !request_pending(c)) return finish(fd, c);
    return true;
  }

  // The last answer is out: shut our side, then read until the client's end
  // arrives, so bytes it sent meanwhile do not turn the close into a reset
  // that would destroy the answer before it is read.
  void linger(int fd, Connection& c) {
    shutdown(fd, SHUT_WR);
    c.phase = Phase::lingering;
    c.since = now_;
    std::string().swap(c.in);
    set_events(fd, c, true, false);
  }

  bool finish(int fd, Connection& c) {
    linger(fd, c);
    return true;
  }

  // A refusal (no memory for the kernel's bookkeeping) would leave the
  // connection waiting for an event that never comes: it is closed instead.
  void set_events(int fd, Connection& c, bool read, bool write) {
    if (read == c.reading && write == c.writing) return;
    epoll_event ev{};
    ev.events = (read ? EPOLLIN | EPOLLRDHUP : 0u) | (write ? EPOLLOUT : 0u);
    ev.data.fd = fd;
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &ev) != 0) c.failed = true;
    c.reading = read;
    c.writing = write;
  }

  static bool request_pending(const Connection& c) {
    return c.awaiting_request || !c.in.empty() || c.body_left > 0;
  }

  bool expired(const Connection& c) const {
    if (stopping_ && now_ >= stop_deadline_) return true;
    if (c.phase == Phase::lingering) return now_ >= c.since + LINGER_TIMEOUT;
    if (!c.out.empty()) return now_ >= c.since + WRITE_TIMEOUT;
    if (request_pending(c)) return now_ >= c.head_deadline;
    return now_ >= c.since + IDLE_TIMEOUT;
  }

  // Ends connections past their time: a request head too slow gets 408; a body
  // announced and not sent ends the connection quietly, its request answered long ago.
  void sweep() {
    std::vector<int> due;
    for (const auto& [fd, c] : connections_) {
      if (expired(c)) due.push_back(fd);
    }
    for (const int fd : due) {
      Connection& c = connections_[fd];
      const bool slow_head = c.phase == Phase::open && c.out.empty() && !c.in.empty() && c.body_left == 0;
      if (slow_head && !(stopping_ && now_ >= stop_deadline_)) {
        answer_refusal(c, 408);
        flush(fd, c);
        settle(fd);
        continue;
      }
      drop(fd);
    }
    // What the clients have read since: their answers no longer count.
    for (auto& [fd, c] : connections_) {
      if (c.queued == 0) continue;
      c.queued = unsent(fd);
      count(c);
    }
    if (buffered_ > budget_) shed();
  }

  void drop(int fd) {
    const auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    buffered_ -= it->second.counted;
    connections_.erase(it);
    close_fd(fd);
  }

  static void close_fd(int fd) {
    close(fd);
    g_connections.fetch_sub(1);
  }

  int listen_fd_;
  bool activated_;
  const std::string& zone_;
  int limit_;
  std::size_t budget_;        // this loop's share of BUFFER_BUDGET
  std::size_t buffered_ = 0;  // bytes its connections hold
  std::latch& released_;
  const std::atomic<bool>& stop_requested_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  bool stopping_ = false;
  bool listening_ = true;  // the listening socket is in this loop's epoll set
  Clock::time_point now_ = Clock::now();
  Clock::time_point stop_deadline_;
  std::unordered_map<int, Connection> connections_;
  std::time_t date_second_ = 0;
  std::string date_text_;
  std::string head_;  // the answer's head being written, its room kept for the next
};

}  // namespace

struct Server::Impl {
  ServerConfig config;
  int wake_fd = -1;
  std::unique_ptr<std::latch> released;
  std::atomic<bool> stop_requested{false};
  std::vector<std::unique_ptr<Worker>> workers;
  std::vector<std::thread> threads;
};

Server::Server(ServerConfig config) : impl_(std::make_unique<Impl>()) { impl_->config = std::move(config); }

Server::~Server() {
  if (!impl_->threads.empty()) stop();
  if (impl_->wake_fd >= 0) close(impl_->wake_fd);
}

bool Server::start() {
  Impl& s = *impl_;
  const unsigned count = s.config.threads ? s.config.threads : cores();
  const int limit = connection_limit();
  {
    std::lock_guard lock(g_reserve_mutex);
    if (g_reserve_fd < 0) g_reserve_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  s.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (s.wake_fd < 0) return false;
  s.released = std::make_unique<std::latch>(count);
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t budget = std::max(BUFFER_BUDGET / count, MIN_LOOP_BUDGET);
    auto w = std::make_unique<Worker>(s.config.listen_fd, s.config.activated, s.config.zone, limit, budget, *s.released,
                                      s.stop_requested);
    if (!w->open(s.wake_fd)) return false;
    s.workers.push_back(std::move(w));
  }
  for (auto& w : s.workers) s.threads.emplace_back([worker = w.get()] { worker->run(); });
  return true;
}

namespace {

// Wakes every loop at once: never read, the count stays ready, and each loop
// sees it once and lets it go. 0, or the error that kept it from being written.
int wake(int fd) {
  const std::uint64_t one = 1;
  while (write(fd, &one, sizeof one) != sizeof one) {
    if (errno == EAGAIN) return 0;  // the count is full, so ready already
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

void Server::stop() {
  Impl& s = *impl_;
  if (s.threads.empty()) return;
  s.stop_requested.store(true);
  if (const int error = wake(s.wake_fd); error != 0) {
    std::fprintf(stderr, "quillora-future: cannot wake the event loops (%s): they stop within a second\n",
                 std::strerror(error));
  }
  // Once no loop waits on the listening socket it is closed, so new
  // connections are refused at once instead of waiting in its queue. A
  // handed-over socket stays open in the service manager, which queues them
  // for the next process.
  s.released->wait();
  if (!s.config.activated) shutdown(s.config.listen_fd, SHUT_RD);
  close(s.config.listen_fd);
  for (auto& t : s.threads) t.join();
  s.threads.clear();
  s.workers.clear();
}

}  // namespace quillora
