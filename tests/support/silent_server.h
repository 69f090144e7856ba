// A server on 127.0.0.1 for the tests of what inputs may reach: it takes
// connections and never answers, so a read that waited for it would hang.
#pragma once

#include <string>

namespace icecomp::testing {

class silent_server {
 public:
  silent_server();  // a failure to listen is a test failure
  ~silent_server();
  silent_server(const silent_server&) = delete;
  silent_server& operator=(const silent_server&) = delete;
  // Whether any program connected since the last call (the connections
  // wait in the queue until taken).
  bool contacted() const;
  // An http URL of `file` on this server.
  std::string url(const std::string& file) const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace icecomp::testing
