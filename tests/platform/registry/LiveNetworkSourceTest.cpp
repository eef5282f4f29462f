// The live network source and the live store, reading /proc and /sys files that each test writes
// into a folder of its own. Only the folders are stand-ins; the code reads them as it reads the
// real ones.

#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry/LiveStore.h"
#include "platform/registry/NetworkChanges.h"
#include "platform/registry/NetworkCounters.h"
#include "platform/registry/Registry.h"
#include "support/ScratchFolder.h"

namespace velmora::registry {
namespace {

namespace fs = std::filesystem;

struct Iface {
  std::string name;
  std::uint64_t received;
  std::uint64_t sent;
};

struct Link {
  std::string name;
  const char* operstate;
  int type;
  const char* flags;
  const char* speed;  // nullptr: the file cannot be read, as when the driver does not know
};

struct Route {
  std::string name;
  const char* destination;
  const char* flags;
  int metric;
  const char* mask;
};

// A /proc and a /sys of our own, in the kernel's formats.
class Machine {
 public:
  Machine() {
    fs::create_directories(proc() / "net");
    fs::create_directories(sys() / "class" / "net");
  }

  fs::path proc() const { return root_ / "proc"; }
  fs::path sys() const { return root_ / "sys"; }

  void dev(const std::vector<Iface>& interfaces) {
    std::string text =
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
        "carrier compressed\n";
    for (const auto& i : interfaces) {
      char line[512];
      std::snprintf(line, sizeof line, "%6s:%8llu %7u %4u %4u %4u %5u %10u %9u %8llu %7u %4u %4u %4u %5u %7u %10u\n",
                    i.name.c_str(), static_cast<unsigned long long>(i.received), 17u, 0u, 0u, 0u, 0u, 0u, 0u,
                    static_cast<unsigned long long>(i.sent), 9u, 0u, 0u, 0u, 0u, 0u, 0u);
      text += line;
    }
    write(proc() / "net" / "dev", text);
    // The same counts in each interface's own statistics files, unless this /sys shows none.
    for (const auto& i : interfaces) {
      const fs::path dir = sys() / "class" / "net" / i.name / "statistics";
      if (!withStatistics) continue;
      fs::create_directories(dir);
      write(dir / "rx_bytes", std::to_string(i.received) + "\n");
      write(dir / "tx_bytes", std::to_string(i.sent) + "\n");
    }
  }

  bool withStatistics = true;

  void links(const std::vector<Link>& links) {
    for (const auto& l : links) {
      const fs::path dir = sys() / "class" / "net" / l.name;
      fs::create_directories(dir);
      write(dir / "operstate", std::string(l.operstate) + "\n");
      write(dir / "type", std::to_string(l.type) + "\n");
      write(dir / "flags", std::string(l.flags) + "\n");
      if (l.speed)
        write(dir / "speed", std::string(l.speed) + "\n");
      else
        fs::remove(dir / "speed");
    }
  }

  // An interface goes. The kernel's files of a gone interface cannot be read any more, not even by
  // a reader that kept them open; these are emptied before they go, which such a reader sees too.
  void unplug(const std::string& name) {
    const fs::path dir = sys() / "class" / "net" / name;
    for (const char* file : {"rx_bytes", "tx_bytes"})
      if (fs::exists(dir / "statistics" / file)) fs::resize_file(dir / "statistics" / file, 0);
    fs::remove_all(dir);
  }

  void routes(const std::vector<Route>& routes) {
    std::string text = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    for (const auto& r : routes)
      text += r.name + "\t" + r.destination + "\t0102A8C0\t" + r.flags + "\t0\t0\t" + std::to_string(r.metric) + "\t" +
              r.mask + "\t0\t0\t0\n";
    write(proc() / "net" / "route", text);
  }

 private:
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  testing::ScratchFolder scratch_;
  const fs::path root_ = scratch_.path();
};

// Interfaces as the kernel shows them.
const Link kLoopback{"lo", "unknown", 772, "0x9", nullptr};
const Link kEthernetUp{"eth0", "up", 1, "0x1003", "1000"};
const Link kWlanUp{"wlan0", "up", 1, "0x1003", nullptr};
const Link kPppUp{"ppp0", "unknown", 512, "0x10d1", nullptr};
const Link kPppDown{"ppp0", "down", 512, "0x1090", nullptr};
const Link kPppLowerDown{"ppp0", "lowerlayerdown", 512, "0x10d1", nullptr};
const Link kWwanRawIp{"wwan0", "up", 519, "0x1081", nullptr};
const Route kDefaultViaEth{"eth0", "00000000", "0003", 100, "00000000"};
const Route kLanOnly{"eth0", "0002A8C0", "0001", 100, "00FFFFFF"};

struct ChoiceRow {
  const char* what;
  std::vector<Link> links;
  std::vector<Route> routes;
  std::optional<std::string> connection;
};

void PrintTo(const ChoiceRow& row, std::ostream* os) { *os << row.what; }

class ConnectionChoiceTest : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(ConnectionChoiceTest, FollowsTheRightInterface) {
  const ChoiceRow& row = GetParam();
  Machine m;
  m.dev({{"lo", 5, 5}, {"eth0", 100, 10}, {"wlan0", 200, 20}, {"ppp0", 300, 30}, {"wwan0", 400, 40}});
  m.links(row.links);
  m.routes(row.routes);
  NetworkCounters counters(m.proc(), m.sys());
  EXPECT_EQ(counters.connection(), row.connection);
}

const ChoiceRow kChoices[] = {
    {"ppp that is up wins over the default route", {kLoopback, kEthernetUp, kPppUp}, {kDefaultViaEth}, "ppp0"},
    {"mobile broadband without the point-to-point flag", {kLoopback, kEthernetUp, kWwanRawIp}, {kDefaultViaEth},
     "wwan0"},
    {"ppp that is down leaves the default route", {kLoopback, kEthernetUp, kPppDown}, {kDefaultViaEth}, "eth0"},
    {"ppp whose lower layer is down", {kLoopback, kEthernetUp, kPppLowerDown}, {kDefaultViaEth}, "eth0"},
    {"the default route of lowest metric",
     {kLoopback, kEthernetUp, kWlanUp},
     {{"eth0", "00000000", "0003", 600, "00000000"}, {"wlan0", "00000000", "0003", 50, "00000000"}},
     "wlan0"},
    {"a default route that is not up", {kLoopback, kEthernetUp}, {{"eth0", "00000000", "0002", 0, "00000000"}},
     std::nullopt},
    {"no default route", {kLoopback, kEthernetUp}, {kLanOnly}, std::nullopt},
    {"a default route through an interface without counts", {kLoopback}, {{"tun9", "00000000", "0003", 0, "00000000"}},
     std::nullopt},
    {"nothing but loopback", {kLoopback}, {}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionChoiceTest, ::testing::ValuesIn(kChoices), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

TEST(NetworkCountersTest, NothingToReadMeansNoConnection) {
  NetworkCounters counters("/nonexistent/proc", "/nonexistent/sys");
  EXPECT_EQ(counters.connection(), std::nullopt);
  EXPECT_EQ(counters.bytesReceived(), std::nullopt);
  EXPECT_EQ(counters.bytesSent(), std::nullopt);
  EXPECT_EQ(counters.speedBitsPerSecond(), std::nullopt);
}

TEST(NetworkCountersTest, CountsSinceTheStartReadAfreshAndWrappingAt31Bits) {
  Machine m;
  const std::uint64_t start = 5'000'000'000;  // more than 2 GiB moved before the program started
  m.dev({{"lo", 1, 1}, {"eth0", start, 70'000}});
  m.links({kLoopback, kEthernetUp});
  m.routes({kDefaultViaEth});
  NetworkCounters counters(m.proc(), m.sys());
  EXPECT_EQ(counters.bytesReceived(), 0u);
  EXPECT_EQ(counters.bytesSent(), 0u);

  m.dev({{"lo", 1, 1}, {"eth0", start + 1234, 70'056}});
  EXPECT_EQ(counters.bytesReceived(), 1234u);
  EXPECT_EQ(counters.bytesSent(), 56u);

  m.dev({{"lo", 1, 1}, {"eth0", start + (1ull << 31) - 1, 70'056}});
  EXPECT_EQ(counters.bytesReceived(), 0x7FFFFFFFu) << "the largest count a signed reader sees positive";
  m.dev({{"lo", 1, 1}, {"eth0", start + (1ull << 31) + 7, 70'056}});
  EXPECT_EQ(counters.bytesReceived(), 7u) << "wraps within 31 bits";
  m.dev({{"lo", 1, 1}, {"eth0", start + (1ull << 32) + 7, 70'056}});
  EXPECT_EQ(counters.bytesReceived(), 7u);
}

TEST(NetworkCountersTest, AConnectionMadeAfterTheStartCountsAllItsTraffic) {
  Machine m;
  m.dev({{"eth0", 900, 900}});
  m.links({kEthernetUp});
  m.routes({kDefaultViaEth});
  auto now = std::chrono::steady_clock::time_point{};
  NetworkCounters counters(m.proc(), m.sys(), std::chrono::seconds(1), [&] { return now; });
  EXPECT_EQ(counters.connection(), "eth0");

  // The dial-up link comes up. The choice is renewed once a second, so it is seen a second later.
  m.dev({{"eth0", 950, 950}, {"ppp0", 4000, 300}});
  m.links({kEthernetUp, kPppUp});
  EXPECT_EQ(counters.bytesReceived(), 50u);
  now += std::chrono::milliseconds(999);
  EXPECT_EQ(counters.connection(), "eth0");
  now += std::chrono::milliseconds(1);
  EXPECT_EQ(counters.connection(), "ppp0");
  EXPECT_EQ(counters.bytesReceived(), 4000u);
  EXPECT_EQ(counters.bytesSent(), 300u);

  // It hangs up: the interface is gone, and the default route is followed at once.
  m.dev({{"eth0", 960, 950}});
  m.unplug("ppp0");
  EXPECT_EQ(counters.bytesReceived(), 60u);
  EXPECT_EQ(counters.connection(), "eth0");
}

// Notices as a test scripts them, and how often they were asked for.
class ScriptedChanges : public NetworkChanges {
 public:
  explicit ScriptedChanges(bool& changed, int& asked) : changed_(changed), asked_(asked) {}
  bool changedSinceLastAsked() override {
    ++asked_;
    return std::exchange(changed_, false);
  }

 private:
  bool& changed_;
  int& asked_;
};

TEST(NetworkCountersTest, WithTheKernelsNoticesTheChoiceIsRenewedOnlyAfterAChange) {
  Machine m;
  m.dev({{"eth0", 900, 900}});
  m.links({kEthernetUp});
  m.routes({kDefaultViaEth});
  auto now = std::chrono::steady_clock::time_point{};
  bool changed = false;
  int asked = 0;
  NetworkCounters counters(m.proc(), m.sys(), std::chrono::seconds(1), [&] { return now; },
                           std::make_unique<ScriptedChanges>(changed, asked));
  EXPECT_EQ(counters.connection(), "eth0");

  // The dial-up link comes up, but no notice has come yet: the choice stands, and the kernel is
  // asked once a second, not at every read.
  m.dev({{"eth0", 950, 950}, {"ppp0", 4000, 300}});
  m.links({kEthernetUp, kPppUp});
  now += std::chrono::seconds(1);
  EXPECT_EQ(counters.connection(), "eth0");
  EXPECT_EQ(counters.bytesReceived(), 50u);
  EXPECT_EQ(asked, 1);
  now += std::chrono::milliseconds(999);
  EXPECT_EQ(counters.connection(), "eth0");
  EXPECT_EQ(asked, 1);

  // Its notice comes: the next ask renews the choice.
  changed = true;
  now += std::chrono::milliseconds(1);
  EXPECT_EQ(counters.connection(), "ppp0");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(counters.bytesReceived(), 4000u);

  // A connection that goes is still noticed at its next read, notice or not.
  m.dev({{"eth0", 960, 950}});
  m.unplug("ppp0");
  EXPECT_EQ(counters.bytesReceived(), 60u);
  EXPECT_EQ(counters.connection(), "eth0");
}

// The kernel's notices, in a network of this test's own (a new user and network namespace, where
// the test may bring its loopback interface up): quiet at first, one change when the link comes up,
// quiet again after it has been told.
TEST(KernelNetworkChangesTest, TellsOfALinkThatComesUpOnce) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only system calls from here: this is a fork of the test program.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(77);
    auto changes = KernelNetworkChanges::listen();
    if (!changes) _exit(10);
    if (changes->changedSinceLastAsked()) _exit(11);
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    if (s < 0 || ioctl(s, SIOCGIFFLAGS, &request) != 0) _exit(12);
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    if (ioctl(s, SIOCSIFFLAGS, &request) != 0) _exit(13);
    if (!changes->changedSinceLastAsked()) _exit(14);
    // The kernel may send a late notice of the link's state from its own work queue; once that has
    // come too, an ask finds nothing new.
    for (int ask = 0; ask < 40; ++ask) {
      if (!changes->changedSinceLastAsked()) _exit(0);
      usleep(50 * 1000);
    }
    _exit(15);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user namespaces here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no netlink, 11: a notice before any change, 12 and 13: lo could "
                                       "not be brought up, 14: no notice of it, 15: the notice came twice";
}

TEST(NetworkCountersTest, WithoutStatisticsFilesTheCountsComeFromProcNetDev) {
  Machine m;
  m.withStatistics = false;
  m.dev({{"lo", 1, 1}, {"eth0", 3000, 700}});
  m.links({kLoopback, kEthernetUp});
  m.routes({kDefaultViaEth});
  NetworkCounters counters(m.proc(), m.sys());
  m.dev({{"lo", 1, 1}, {"eth0", 3000 + 42, 700 + 5}});
  EXPECT_EQ(counters.bytesReceived(), 42u);
  EXPECT_EQ(counters.bytesSent(), 5u);
}

TEST(NetworkCountersTest, ARedialledConnectionCountsFromItsNewStart) {
  Machine m;
  m.dev({{"ppp0", 4000, 300}});
  m.links({kPppUp});
  NetworkCounters counters(m.proc(), m.sys());
  m.dev({{"ppp0", 4100, 350}});
  EXPECT_EQ(counters.bytesReceived(), 100u);
  EXPECT_EQ(counters.bytesSent(), 50u);
  // The new link's counts start again from 0, below those at our start: they are all new traffic.
  m.dev({{"ppp0", 120, 80}});
  EXPECT_EQ(counters.bytesReceived(), 120u);
  EXPECT_EQ(counters.bytesSent(), 80u);
  m.dev({{"ppp0", 5000, 400}});
  EXPECT_EQ(counters.bytesReceived(), 5000u);
  EXPECT_EQ(counters.bytesSent(), 400u);
}

struct SpeedRow {
  const char* file;  // nullptr: unreadable
  std::optional<std::uint32_t> bitsPerSecond;
};

void PrintTo(const SpeedRow& row, std::ostream* os) { *os << (row.file ? row.file : "(unreadable)"); }

class LinkSpeedTest : public ::testing::TestWithParam<SpeedRow> {};

TEST_P(LinkSpeedTest, IsReportedInBitsPerSecond) {
  Machine m;
  m.dev({{"eth0", 1, 1}});
  Link eth = kEthernetUp;
  eth.speed = GetParam().file;
  m.links({eth});
  m.routes({kDefaultViaEth});
  NetworkCounters counters(m.proc(), m.sys());
  EXPECT_EQ(counters.speedBitsPerSecond(), GetParam().bitsPerSecond);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkSpeedTest,
                         ::testing::Values(SpeedRow{nullptr, std::nullopt}, SpeedRow{"-1", std::nullopt},
                                           SpeedRow{"4294967295", std::nullopt}, SpeedRow{"10", 10'000'000u},
                                           SpeedRow{"1000", 1'000'000'000u}, SpeedRow{"2147", 2'147'000'000u},
                                           SpeedRow{"2500", 2'147'483'647u}, SpeedRow{"100000", 2'147'483'647u}));

// The live store through the registry functions, as the statistics readout reads it.
class LiveStatDataTest : public ::testing::Test {
 protected:
  Machine m;
  std::unique_ptr<Registry> registry;

  void start() { registry = std::make_unique<Registry>(LiveStore::standard(m.proc(), m.sys())); }

  // The value's code, type and bytes, read with a size query first.
  struct Read {
    LONG code;
    DWORD type = 0;
    std::vector<BYTE> bytes = {};
  };
  Read read(const char* name) {
    HKEY key = 0;
    const LONG open = registry->RegOpenKeyExA(HKEY_DYN_DATA, "PerfStats\\StatData", 0, 0x19, &key);
    if (open != ERROR_SUCCESS) return {open};
    DWORD size = 0;
    Read r{registry->RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size)};
    if (r.code == ERROR_SUCCESS) {
      r.bytes.assign(size, 0);
      r.code = registry->RegQueryValueExA(key, name, nullptr, &r.type, r.bytes.data(), &size);
      r.bytes.resize(size);
    }
    registry->RegCloseKey(key);
    return r;
  }
};

TEST_F(LiveStatDataTest, HoldsTheThreeCountersAsFourLittleEndianBytes) {
  m.dev({{"lo", 1, 1}, {"eth0", 1'000'000, 1'000'000}});
  m.links({kLoopback, kEthernetUp});
  m.routes({kDefaultViaEth});
  start();
  m.dev({{"lo", 1, 1}, {"eth0", 1'000'000 + 0x010203, 1'000'000 + 0x0A0B}});
  const Read received = read("Dial-Up Adapter\\BytesRecvd");
  EXPECT_EQ(received.code, ERROR_SUCCESS);
  EXPECT_EQ(received.type, REG_BINARY);
  EXPECT_EQ(received.bytes, (std::vector<BYTE>{0x03, 0x02, 0x01, 0x00}));
  EXPECT_EQ(read("dial-up adapter\\bytesxmit").bytes, (std::vector<BYTE>{0x0B, 0x0A, 0x00, 0x00}));
  // 1000 Mbit/s = 1,000,000,000 = 0x3B9ACA00
  EXPECT_EQ(read("Dial-Up Adapter\\ConnectSpeed").bytes, (std::vector<BYTE>{0x00, 0xCA, 0x9A, 0x3B}));
  EXPECT_EQ(read("Dial-Up Adapter\\Other").code, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(registry->openHandleCount(), 0u);
}

TEST_F(LiveStatDataTest, WithoutAConnectionTheKeyIsThereAndItsValuesAreMissing) {
  m.dev({{"lo", 1, 1}});
  m.links({kLoopback});
  m.routes({});
  start();
  for (const char* name : {"Dial-Up Adapter\\BytesRecvd", "Dial-Up Adapter\\BytesXmit", "Dial-Up Adapter\\ConnectSpeed"})
    EXPECT_EQ(read(name).code, ERROR_FILE_NOT_FOUND) << name;
}

TEST_F(LiveStatDataTest, AnUnknownSpeedIsMissingWhileTheCountsAreThere) {
  m.dev({{"ppp0", 10, 10}});
  m.links({kPppUp});
  start();
  EXPECT_EQ(read("Dial-Up Adapter\\BytesRecvd").code, ERROR_SUCCESS);
  EXPECT_EQ(read("Dial-Up Adapter\\ConnectSpeed").code, ERROR_FILE_NOT_FOUND);
}

TEST_F(LiveStatDataTest, TheKeysCanBeReadButNotWritten) {
  start();
  HKEY key = 0;
  EXPECT_EQ(registry->RegOpenKeyExA(HKEY_DYN_DATA, "PerfStats\\StatData", 0, 0x2003F, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(registry->RegOpenKeyExA(HKEY_DYN_DATA, "PerfStats", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(registry->RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(registry->RegOpenKeyExA(HKEY_DYN_DATA, "PerfStats\\Other", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // The machine's other root is there; a root this system does not keep is not.
  EXPECT_EQ(registry->RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Velmora\\Nothing", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(registry->RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace velmora::registry
