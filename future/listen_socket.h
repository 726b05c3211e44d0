#pragma once
// Where the server's listening socket comes from: handed over by the service
// manager (socket activation: LISTEN_PID and LISTEN_FDS, as systemd sets
// them), or opened from --listen.
#include <string>

namespace quillora {

struct ListenSocket {
  int fd = -1;             // a listening, non-blocking TCP socket; -1 on failure
  bool activated = false;  // handed over: it outlives this process, so it is never shut down here
  std::string error;       // why there is none
};

// The socket handed over to this process, if any. fd stays -1 with no error
// when none was (the variables are absent or name another process); the
// variables are removed either way, so no child would take them for its own.
ListenSocket inherited_socket();

// A socket bound to host (a numeric address or a name) and port; port 0 picks a free one.
ListenSocket open_listen_socket(const std::string& host, int port);

// "127.0.0.1:8080" or "[::1]:8080": where fd listens.
std::string socket_address(int fd);

}  // namespace quillora
