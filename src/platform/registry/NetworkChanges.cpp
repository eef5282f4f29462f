#include "platform/registry/NetworkChanges.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::registry {

std::unique_ptr<KernelNetworkChanges> KernelNetworkChanges::listen() {
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (fd < 0) return nullptr;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<KernelNetworkChanges>(new KernelNetworkChanges(fd));
}

KernelNetworkChanges::~KernelNetworkChanges() { ::close(socket_); }

bool KernelNetworkChanges::changedSinceLastAsked() {
  // Any notice means a change; what it says does not matter, as the choice reads everything anew.
  bool changed = false;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      changed = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return changed;
    } else {
      // ENOBUFS: notices were lost. Anything else: the socket cannot tell any more; say "changed"
      // every time, which is what reading everything would do.
      return true;
    }
  }
}

}  // namespace velmora::registry
