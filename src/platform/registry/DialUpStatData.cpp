#include "platform/registry/DialUpStatData.h"

namespace velmora::registry {

namespace {

constexpr std::string_view kReceived = "dial-up adapter\\bytesrecvd";
constexpr std::string_view kSent = "dial-up adapter\\bytesxmit";
constexpr std::string_view kSpeed = "dial-up adapter\\connectspeed";

// The counters were four raw bytes, not typed numbers.
Value counter(std::uint32_t n) {
  return Value::binary({static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n >> 16),
                        static_cast<BYTE>(n >> 24)});
}

}  // namespace

DialUpStatData::DialUpStatData(std::shared_ptr<NetworkCounters> counters) : counters_(std::move(counters)) {}

std::optional<ValueInfo> DialUpStatData::info(std::string_view name) {
  // The size of a counter is known without reading it, which spares the size query that precedes
  // every read a pass over /proc/net/dev.
  bool present = false;
  if (name == kReceived || name == kSent)
    present = counters_->connection().has_value();
  else if (name == kSpeed)
    present = counters_->speedBitsPerSecond().has_value();
  if (!present) return std::nullopt;
  return ValueInfo{REG_BINARY, 4};
}

std::optional<Value> DialUpStatData::value(std::string_view name) {
  std::optional<std::uint32_t> n;
  if (name == kReceived)
    n = counters_->bytesReceived();
  else if (name == kSent)
    n = counters_->bytesSent();
  else if (name == kSpeed)
    n = counters_->speedBitsPerSecond();
  if (!n) return std::nullopt;
  return counter(*n);
}

}  // namespace velmora::registry
