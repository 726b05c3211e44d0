// The server's stop path: it ends every event loop and closes the listening
// socket even when the wake-up cannot be written, and a second stop does nothing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "future/listen_socket.h"
#include "future/server.h"

using namespace quillora;

namespace {

// The eventfds this process holds now.
std::set<int> eventfds() {
  std::set<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == "anon_inode:[eventfd]" && !error) {
      fds.insert(std::stoi(entry.path().filename().string()));
    }
  }
  return fds;
}

bool refused(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool no = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno == ECONNREFUSED;
  close(fd);
  return no;
}

struct Listening {
  ListenSocket socket = open_listen_socket("127.0.0.1", 0);
  int port = std::stoi(socket_address(socket.fd).substr(std::string("127.0.0.1:").size()));
};

TEST(ServerStop, EndsTheLoopsAndASecondStopDoesNothing) {
  Listening l;
  ASSERT_GE(l.socket.fd, 0) << l.socket.error;
  Server server({l.socket.fd, false, "UTC", 2});
  ASSERT_TRUE(server.start());
  EXPECT_FALSE(refused(l.port));
  server.stop();
  EXPECT_TRUE(refused(l.port));
  server.stop();
}

TEST(ServerStop, StopsWhenTheWakeUpCannotBeWritten) {
  Listening l;
  ASSERT_GE(l.socket.fd, 0) << l.socket.error;
  Server server({l.socket.fd, false, "UTC", 2});
  const std::set<int> before = eventfds();
  ASSERT_TRUE(server.start());
  std::set<int> wake = eventfds();
  for (int fd : before) wake.erase(fd);
  ASSERT_EQ(wake.size(), 1u) << "the server's wake-up";
  // A descriptor open for reading alone in its place: writing to it fails.
  const int read_only = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(dup2(read_only, *wake.begin()), 0);
  close(read_only);
  testing::internal::CaptureStderr();
  server.stop();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot wake the event loops"), std::string::npos);
  EXPECT_TRUE(refused(l.port));
}

}  // namespace
