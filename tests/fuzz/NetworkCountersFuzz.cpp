// Fuzzes the readers of the network counter files: /proc/net/dev, /proc/net/route and the files of
// /sys/class/net. Real: the network counters and the registry key that shows them, reading files
// from a folder of this process's own (under TMPDIR), as they read the real ones. Input: sections,
// each a line "== <file>" followed by the file's contents, where <file> is "dev", "route", or
// "<interface>/<name>" for flags, type, operstate, speed, rx_bytes and tx_bytes. A line "== later"
// ends the first state of the machine; the sections after it change the files before the second
// reading (an interface gone, counts gone back, a new route).
//
// Invariants: nothing crashes or leaks; the chosen connection is a plain name; a count exists only
// with a connection; the speed stays in the signed 32-bit range; the registry values are four
// bytes.

#include <stdlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/registry/DialUpStatData.h"
#include "platform/registry/NetworkCounters.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora::registry;

// The folder this process writes its machine into; removed when the process ends.
const fs::path& root() {
  static const velmora::testing::ScratchFolder made;
  return made.path();
}

bool plainName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 15) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_'))
      return false;
  return true;
}

// Where a section's file lives, or nothing for a name this harness does not write.
std::optional<fs::path> placeOf(std::string_view file) {
  if (file == "dev" || file == "route") return root() / "proc" / "net" / std::string(file);
  const std::size_t slash = file.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view name = file.substr(0, slash);
  const std::string_view leaf = file.substr(slash + 1);
  if (!plainName(name)) return std::nullopt;
  const fs::path dir = root() / "sys" / "class" / "net" / std::string(name);
  if (leaf == "flags" || leaf == "type" || leaf == "operstate" || leaf == "speed") return dir / std::string(leaf);
  if (leaf == "rx_bytes" || leaf == "tx_bytes") return dir / "statistics" / std::string(leaf);
  return std::nullopt;
}

// Writes the sections up to "== later" and gives back what follows it.
std::string_view writeSections(std::string_view input) {
  while (input.rfind("== ", 0) == 0) {
    const std::size_t eol = input.find('\n');
    const std::string_view file = input.substr(3, eol == std::string_view::npos ? std::string_view::npos : eol - 3);
    input.remove_prefix(eol == std::string_view::npos ? input.size() : eol + 1);
    const std::size_t next = input.find("\n== ");
    const std::string_view contents = input.substr(0, next == std::string_view::npos ? input.size() : next + 1);
    input.remove_prefix(contents.size());
    if (file == "later") return input;
    if (const auto place = placeOf(file)) {
      std::error_code ec;
      fs::create_directories(place->parent_path(), ec);
      std::ofstream(*place, std::ios::binary) << contents;
    }
  }
  return {};
}

void read(NetworkCounters& counters, DialUpStatData& key) {
  const auto connection = counters.connection();
  if (connection) {
    FUZZ_CHECK(!connection->empty(), "a connection has a name");
    FUZZ_CHECK(connection->find_first_of(":\n") == std::string::npos, "the name is one interface's");
  }
  const auto received = counters.bytesReceived();
  const auto sent = counters.bytesSent();
  const auto speed = counters.speedBitsPerSecond();
  if (received || sent) FUZZ_CHECK(counters.connection().has_value(), "counts come with a connection");
  if (speed) FUZZ_CHECK(*speed <= std::numeric_limits<std::int32_t>::max(), "the speed is a positive 32-bit number");
  for (const char* name : {"dial-up adapter\\bytesrecvd", "dial-up adapter\\bytesxmit", "dial-up adapter\\connectspeed"}) {
    if (const auto value = key.value(name)) FUZZ_CHECK(value->data.size() == 4, "a counter is four bytes");
    if (const auto info = key.info(name)) FUZZ_CHECK(info->size == 4, "a counter's size is four");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  fs::remove_all(root() / "proc", ec);
  fs::remove_all(root() / "sys", ec);
  fs::create_directories(root() / "proc" / "net");
  fs::create_directories(root() / "sys" / "class" / "net");

  const std::string_view later = writeSections(std::string_view(reinterpret_cast<const char*>(data), size));
  auto counters = std::make_shared<NetworkCounters>(root() / "proc", root() / "sys", std::chrono::milliseconds(0));
  DialUpStatData key(counters);
  read(*counters, key);
  writeSections(later);
  read(*counters, key);
  return 0;
}
