#pragma once

#include <memory>

#include "platform/registry/KeySource.h"
#include "platform/registry/NetworkCounters.h"

namespace velmora::registry {

// HKEY_DYN_DATA\PerfStats\StatData as dial-up networking kept it: "Dial-Up Adapter\BytesRecvd",
// "Dial-Up Adapter\BytesXmit" and "Dial-Up Adapter\ConnectSpeed", each four bytes, little-endian,
// taken from this machine's connection at each query. Values the connection cannot give (no
// connection, an unknown speed) are missing. The key can be opened for reading only.
class DialUpStatData : public KeySource {
 public:
  explicit DialUpStatData(std::shared_ptr<NetworkCounters> counters);

  DWORD access() const override { return KEY_READ; }
  std::optional<ValueInfo> info(std::string_view name) override;
  std::optional<Value> value(std::string_view name) override;

 private:
  std::shared_ptr<NetworkCounters> counters_;
};

}  // namespace velmora::registry
