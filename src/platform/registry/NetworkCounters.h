#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry/NetworkChanges.h"

namespace velmora::registry {

// The figures of this machine's network connection, read from /proc/net/dev, /proc/net/route and
// /sys/class/net below the given roots (tests point them at folders of their own).
//
// The connection is the first point-to-point interface (PPP, mobile broadband) that is up, else the
// interface of the default route with the lowest metric, else there is none. Byte counts are those
// since this object was made, wrapping within 0 to 2^31 - 1: the dial-up counters of old were 32
// bits wide, and readers take them as signed numbers, which must not turn negative. They are
// read afresh at every call, from the interface's own statistics files, which cost less than
// /proc/net/dev with all interfaces in it; /proc/net/dev stands in where /sys lacks them. Choosing
// the connection takes a dozen small reads, so the choice and the link speed that goes with it are
// renewed at most once per `rechooseAfter`, and at once when the chosen interface disappears; given
// a watch on the kernel's notices (`changes`), only when one has come. The
// statistics files are opened with each choice and kept open until the next, so that a read costs
// no lookup of their paths; a file whose interface has gone can no longer be read, which sends the
// read to /proc/net/dev as when there is no file.
class NetworkCounters {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  NetworkCounters(std::filesystem::path procRoot, std::filesystem::path sysRoot,
                  std::chrono::milliseconds rechooseAfter = std::chrono::seconds(1),
                  Clock now = std::chrono::steady_clock::now, std::unique_ptr<NetworkChanges> changes = nullptr);

  // The chosen interface's name, or nothing when there is no connection.
  std::optional<std::string> connection();
  std::optional<std::uint32_t> bytesReceived();
  std::optional<std::uint32_t> bytesSent();
  // The link speed in bits per second, clamped to the signed 32-bit range so that a reader that
  // takes it as a signed number still sees a positive speed; nothing when the system does not know
  // it.
  std::optional<std::uint32_t> speedBitsPerSecond();

  NetworkCounters(const NetworkCounters&) = delete;
  NetworkCounters& operator=(const NetworkCounters&) = delete;

 private:
  // A value of /sys kept open for reads from its start, each of which the kernel answers afresh.
  class KeptFile {
   public:
    KeptFile() = default;
    ~KeptFile() { close(); }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    void open(const std::filesystem::path& path);
    void close();
    std::optional<std::string> read() const;

   private:
    int fd_ = -1;
  };

  enum Direction { kReceived = 0, kSent = 1 };
  using Counts = std::array<std::uint64_t, 2>;  // by Direction
  using Interfaces = std::vector<std::pair<std::string, Counts>>;  // in the order of /proc/net/dev

  Interfaces readInterfaces() const;
  std::optional<std::string> choose(const Interfaces& interfaces) const;
  std::optional<std::string> defaultRouteInterface() const;
  std::optional<std::uint32_t> readSpeed(const std::string& name) const;
  bool choiceDue();
  void rechoose(const Interfaces& interfaces);
  std::optional<std::uint32_t> sinceStart(Direction direction);

  std::filesystem::path proc_;
  std::filesystem::path sys_;
  std::chrono::milliseconds rechooseAfter_;
  Clock now_;
  std::unique_ptr<NetworkChanges> changes_;
  std::map<std::string, Counts> baseline_;

  bool chosen_ = false;
  std::chrono::steady_clock::time_point chosenAt_;
  std::optional<std::string> connection_;
  std::optional<std::uint32_t> speed_;
  std::array<KeptFile, 2> statistics_;  // the connection's, by Direction
};

}  // namespace velmora::registry
