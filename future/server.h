#pragma once
// The HTTP server around the pure handler: one event loop per core, each
// taking connections from the one listening socket, so a slow or idle client
// costs a few bytes of memory and never a thread.
#include <memory>
#include <string>

namespace quillora {

struct ServerConfig {
  int listen_fd = -1;
  bool activated = false;  // the socket belongs to the service manager too: never shut it down
  std::string zone;        // the server's time zone, named on the page
  unsigned threads = 0;    // event loops; 0 means one per core
};

class Server {
 public:
  explicit Server(ServerConfig config);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Starts the event loops; false when the system refused them.
  bool start();
  // Stops accepting, lets the requests already here finish (a few seconds at
  // most), closes the connections and returns once every loop has ended.
  // Connections still queued on a handed-over socket stay there for the next process.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillora
