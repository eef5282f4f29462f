#pragma once

#include <memory>

namespace velmora::registry {

// Whether the machine's network interfaces or routes may have changed since the last ask. The
// network counters renew their choice of connection only then, instead of reading a dozen files of
// /proc and /sys every second to find out.
class NetworkChanges {
 public:
  virtual ~NetworkChanges() = default;
  virtual bool changedSinceLastAsked() = 0;
};

// The kernel's own notices (rtnetlink): interfaces that come, go, or change their flags or state,
// and IPv4 routes. A notice missed because too many came at once counts as a change.
class KernelNetworkChanges : public NetworkChanges {
 public:
  // Nothing when this system gives no notices (no netlink here); then the choice is renewed on
  // every occasion as before.
  static std::unique_ptr<KernelNetworkChanges> listen();
  ~KernelNetworkChanges() override;
  KernelNetworkChanges(const KernelNetworkChanges&) = delete;
  KernelNetworkChanges& operator=(const KernelNetworkChanges&) = delete;

  bool changedSinceLastAsked() override;

 private:
  explicit KernelNetworkChanges(int socket) : socket_(socket) {}
  int socket_;
};

}  // namespace velmora::registry
