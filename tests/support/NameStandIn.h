#pragma once

// The views of the tests reach every host but the loopback through this stand-in, a SOCKS5 proxy on
// 127.0.0.1 that knows no name and reaches no address: such a load fails as an unresolvable one
// does, and no name is ever put to a name server beyond this machine. WebKit looks names up in its
// network process, where a resolver set in the test's own process is never asked.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

class NameStandIn {
 public:
  NameStandIn();
  ~NameStandIn();
  NameStandIn(const NameStandIn&) = delete;
  NameStandIn& operator=(const NameStandIn&) = delete;

  // The proxy's address, as WebKit's proxy settings take it.
  std::string uri() const;
  // The hosts that loads have asked for so far, in order.
  std::vector<std::string> asked() const;

 private:
  void serve();
  void answer(int connection);

  int listening_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> asked_;
  std::thread thread_;
};

// The stand-in of the test run, which the test program's main starts before the first view.
NameStandIn& nameStandIn();

}  // namespace velmora::testing
