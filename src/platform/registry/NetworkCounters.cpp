#include "platform/registry/NetworkCounters.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <string_view>

namespace velmora::registry {

namespace {

// Interface flags and hardware types as the kernel reports them in /sys/class/net.
constexpr unsigned long kIffUp = 0x1;
constexpr unsigned long kIffLoopback = 0x8;
constexpr unsigned long kIffPointToPoint = 0x10;
constexpr long kArphrdPpp = 512;
constexpr long kArphrdRawIp = 519;
constexpr unsigned long kRtfUp = 0x1;

// How a file tells its end.
enum class End {
  kEmptyRead,  // a read that returns nothing (/proc answers a read with whole lines that fit)
  kShortRead,  // a read that returns less than asked (a value of /sys, whole in one read)
};

// Reads an open file of /proc or /sys whole, from its start. Plain system calls: these files are
// read several times a second, and a stream costs more than the read itself.
std::optional<std::string> readWhole(int fd, End end = End::kEmptyRead) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
      if (end == End::kShortRead && static_cast<std::size_t>(n) < sizeof buffer) return text;
    } else if (n == 0) {
      return text;
    } else if (errno != EINTR) {
      // /sys answers EINVAL for a speed it does not know, and ENODEV once the interface has gone
      return std::nullopt;
    }
  }
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto text = readWhole(fd);
  ::close(fd);
  return text;
}

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A whole number in base 10 or 16 (where /sys writes "0x" before it); nothing unless the text is
// exactly one number. Read without the C library, whose number functions follow the locale.
template <typename Number>
std::optional<Number> wholeNumber(std::string_view s, int base) {
  if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  if (s.empty() || s[0] == '+') return std::nullopt;
  Number v = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A file that holds one number, blanks and line ends around it allowed.
std::optional<long long> readNumber(const std::filesystem::path& path, int base) {
  auto text = readFile(path);
  if (!text) return std::nullopt;
  return wholeNumber<long long>(trim(*text), base);
}

// The next whitespace-separated field of a line, or an empty view at its end.
std::string_view nextField(std::string_view& line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  std::size_t end = start;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  const std::string_view field = line.substr(start, end - start);
  line.remove_prefix(end);
  return field;
}

}  // namespace

void NetworkCounters::KeptFile::open(const std::filesystem::path& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

void NetworkCounters::KeptFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::string> NetworkCounters::KeptFile::read() const {
  if (fd_ < 0) return std::nullopt;
  return readWhole(fd_, End::kShortRead);
}

NetworkCounters::NetworkCounters(std::filesystem::path procRoot, std::filesystem::path sysRoot,
                                 std::chrono::milliseconds rechooseAfter, Clock now,
                                 std::unique_ptr<NetworkChanges> changes)
    : proc_(std::move(procRoot)),
      sys_(std::move(sysRoot)),
      rechooseAfter_(rechooseAfter),
      now_(std::move(now)),
      changes_(std::move(changes)) {
  for (const auto& [name, counts] : readInterfaces()) baseline_[name] = counts;
}

NetworkCounters::Interfaces NetworkCounters::readInterfaces() const {
  Interfaces out;
  const auto text = readFile(proc_ / "net" / "dev");
  if (!text) return out;
  std::string_view rest(*text);
  int lineNo = 0;
  while (!rest.empty()) {
    const std::size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
    if (++lineNo <= 2) continue;  // the two heading lines
    // "  eth0: 1234 ..." - with wide counts the colon can touch the first number.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trim(line.substr(0, colon));
    line.remove_prefix(colon + 1);
    std::optional<std::uint64_t> fields[9];
    for (auto& f : fields) f = wholeNumber<std::uint64_t>(nextField(line), 10);
    // Received bytes are the first figure, sent bytes the ninth.
    if (name.empty() || !fields[0] || !fields[8]) continue;
    out.emplace_back(std::string(name), Counts{*fields[0], *fields[8]});
  }
  return out;
}

std::optional<std::string> NetworkCounters::choose(const Interfaces& interfaces) const {
  for (const auto& entry : interfaces) {
    const std::filesystem::path dir = sys_ / "class" / "net" / entry.first;
    const auto flags = readNumber(dir / "flags", 16);
    if (!flags) continue;
    if ((*flags & kIffLoopback) || !(*flags & kIffUp)) continue;
    bool pointToPoint = (*flags & kIffPointToPoint) != 0;
    if (!pointToPoint) {
      const auto type = readNumber(dir / "type", 10);
      pointToPoint = type && (*type == kArphrdPpp || *type == kArphrdRawIp);
    }
    if (!pointToPoint) continue;
    // PPP links report "unknown": their driver keeps no operational state, so the flag decides.
    if (const auto state = readFile(dir / "operstate")) {
      const std::string_view s = trim(*state);
      if (s != "up" && s != "unknown") continue;
    }
    return entry.first;
  }
  if (auto route = defaultRouteInterface()) {
    const bool listed = std::any_of(interfaces.begin(), interfaces.end(),
                                    [&](const auto& entry) { return entry.first == *route; });
    if (listed) return route;
  }
  return std::nullopt;
}

std::optional<std::string> NetworkCounters::defaultRouteInterface() const {
  const auto text = readFile(proc_ / "net" / "route");
  if (!text) return std::nullopt;
  std::optional<std::string> best;
  long long bestMetric = 0;
  std::string_view rest(*text);
  bool heading = true;
  while (!rest.empty()) {
    const std::size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
    if (heading) {
      heading = false;
      continue;
    }
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    std::string_view f[8];
    for (auto& field : f) field = nextField(line);
    const auto destination = wholeNumber<std::uint64_t>(f[1], 16);
    const auto flags = wholeNumber<std::uint64_t>(f[3], 16);
    const auto metric = wholeNumber<std::uint64_t>(f[6], 10);
    const auto mask = wholeNumber<std::uint64_t>(f[7], 16);
    if (f[0].empty() || !destination || !flags || !metric || !mask) continue;
    if (*destination != 0 || *mask != 0 || !(*flags & kRtfUp)) continue;
    if (!best || static_cast<long long>(*metric) < bestMetric) {
      best = std::string(f[0]);
      bestMetric = static_cast<long long>(*metric);
    }
  }
  return best;
}

std::optional<std::uint32_t> NetworkCounters::readSpeed(const std::string& name) const {
  // Megabits per second; -1 (or its unsigned form on older kernels) when the driver does not know.
  const auto mbits = readNumber(sys_ / "class" / "net" / name / "speed", 10);
  if (!mbits || *mbits < 0 || *mbits >= 0xFFFFFFFFLL) return std::nullopt;
  constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
  if (*mbits > kMax / 1000000) return static_cast<std::uint32_t>(kMax);
  return static_cast<std::uint32_t>(*mbits * 1000000);
}

bool NetworkCounters::choiceDue() {
  if (!chosen_) return true;
  const auto now = now_();
  if (now - chosenAt_ < rechooseAfter_) return false;
  if (changes_ && !changes_->changedSinceLastAsked()) {
    chosenAt_ = now;  // nothing changed: the choice stands, and the kernel is asked again later
    return false;
  }
  return true;
}

void NetworkCounters::rechoose(const Interfaces& interfaces) {
  chosen_ = true;
  chosenAt_ = now_();
  connection_ = choose(interfaces);
  speed_ = connection_ ? readSpeed(*connection_) : std::nullopt;
  for (Direction direction : {kReceived, kSent}) {
    if (!connection_) {
      statistics_[direction].close();
      continue;
    }
    const char* file = direction == kReceived ? "rx_bytes" : "tx_bytes";
    statistics_[direction].open(sys_ / "class" / "net" / *connection_ / "statistics" / file);
  }
}

std::optional<std::string> NetworkCounters::connection() {
  if (choiceDue()) rechoose(readInterfaces());
  return connection_;
}

std::optional<std::uint32_t> NetworkCounters::speedBitsPerSecond() {
  connection();
  return speed_;
}

std::optional<std::uint32_t> NetworkCounters::sinceStart(Direction direction) {
  if (!connection()) return std::nullopt;
  std::optional<std::uint64_t> count;
  if (const auto text = statistics_[direction].read()) count = wholeNumber<std::uint64_t>(trim(*text), 10);
  if (!count) {
    // No statistics file: the interface has gone, or this system shows no /sys. /proc/net/dev tells
    // which, and has the counts as well.
    const Interfaces interfaces = readInterfaces();
    auto listed = [&] {
      return std::find_if(interfaces.begin(), interfaces.end(),
                          [&](const auto& entry) { return entry.first == *connection_; });
    };
    if (listed() == interfaces.end()) rechoose(interfaces);
    if (!connection_) return std::nullopt;
    const auto entry = listed();
    if (entry == interfaces.end()) return std::nullopt;
    count = entry->second[direction];
  }
  // An interface made after the start has all its traffic since the start. One whose count went
  // back was made anew (a new dial-up connection): its count starts again from 0.
  std::uint64_t& base = baseline_[*connection_][direction];
  if (*count < base) base = 0;
  // Within 0 to 2^31 - 1, so that the counts stay positive for a reader that takes them as signed
  // 32-bit numbers, and wrap to 0 from there.
  return static_cast<std::uint32_t>((*count - base) & 0x7FFFFFFFu);
}

std::optional<std::uint32_t> NetworkCounters::bytesReceived() { return sinceStart(kReceived); }

std::optional<std::uint32_t> NetworkCounters::bytesSent() { return sinceStart(kSent); }

}  // namespace velmora::registry
