// The statistics readout writing into four text boxes of a small test form (the forms runtime, no
// toolkit), reading the in-memory registry that each test fills with the counters it needs.
// Nothing is faked beyond the registry's contents.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/OnlineStatistics.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"
#include "platform/registry/MemoryStore.h"
#include "platform/registry/Registry.h"
#include "support/Harness.h"

namespace velmora::mainwindow {
namespace {

using registry::HKEY_DYN_DATA;
using registry::Value;

// The key and the three value names under HKEY_DYN_DATA that the readout is expected to read;
// setCounter and the Counters step write their values there.
constexpr const char* kKey = "PerfStats\\StatData";
constexpr const char* kReceived = "Dial-Up Adapter\\BytesRecvd";
constexpr const char* kSent = "Dial-Up Adapter\\BytesXmit";
constexpr const char* kSpeed = "Dial-Up Adapter\\ConnectSpeed";

// The four boxes of the readout with their design texts.
class ReadoutForm : public forms::Form {
 public:
  // Gives three boxes their design texts, so a scenario can show that a box kept its text when a
  // sample left it alone; Text5 gets no design text.
  explicit ReadoutForm(forms::Application& app) : Form(app, "Velmora") {
    Text2.setText("empfangene Bytes");
    Text3.setText("gesendete Bytes");
    Text4.setText("verbunden mit");
  }
  forms::TextBox Text2{*this, "Text2"};
  forms::TextBox Text3{*this, "Text3"};
  forms::TextBox Text4{*this, "Text4"};
  forms::TextBox Text5{*this, "Text5"};
};

// One step of a scenario: new counter values (a missing one is taken out of the key), a sample, a
// click on the reset button, or the window's load step.
struct Step {
  // Sample, Reset and Load leave all three optionals empty, so only a Counters step carries
  // values.
  enum Kind { Counters, Sample, Reset, Load } kind;
  std::optional<std::uint32_t> r = {}, x = {}, s = {};
};
// Each empty optional makes setCounter remove that value from the key rather than write a zero.
Step counters(std::optional<std::uint32_t> r, std::optional<std::uint32_t> x, std::optional<std::uint32_t> s) {
  return {Step::Counters, r, x, s};
}
const Step kSample{Step::Sample};
const Step kReset{Step::Reset};
const Step kLoad{Step::Load};

// The expected internal values of the readout after a scenario, compared as a whole through the
// defaulted == (C++20).
struct State {
  std::int32_t sentBase, receivedBase, lastReceived, sampleCount, currentRate, averageRate, rateSum;
  bool operator==(const State&) const = default;
};

// Lets gtest print both States field by field when the comparison at the end of
// ShowsWhatTheCountersSay fails.
std::ostream& operator<<(std::ostream& os, const State& s) {
  return os << "{sentBase " << s.sentBase << ", receivedBase " << s.receivedBase << ", lastReceived "
            << s.lastReceived << ", sampleCount " << s.sampleCount << ", currentRate " << s.currentRate
            << ", averageRate " << s.averageRate << ", rateSum " << s.rateSum << "}";
}

struct ScenarioRow {
  const char* what;
  std::vector<Step> steps;
  // The order matches the four EXPECT_EQ checks below: received, sent, speed, then "[ average ]
  // current rate".
  std::array<const char*, 4> texts;  // Text2 .. Text5 afterwards
  State state;
};

// Prints only the description, so a failing parameter is named by it rather than shown as raw
// bytes.
void PrintTo(const ScenarioRow& row, std::ostream* os) { *os << row.what; }

class OnlineStatisticsTest : public ::testing::TestWithParam<ScenarioRow> {
 protected:
  // Members are initialized in declaration order: the harness first, then the form built on h.app,
  // then the readout on the form's boxes and h.registry. Reordering them would hand the
  // constructors members that do not exist yet.
  testing::Harness h;
  ReadoutForm form{h.app};
  OnlineStatistics stats{form.Text2, form.Text3, form.Text4, form.Text5, h.registry};

  // Writes the value as four bytes, low byte first. For example, 1000 (0x3E8) is stored as E8 03
  // 00 00.
  void setCounter(const char* name, std::optional<std::uint32_t> v) {
    if (v)
      h.registryStore->setValue(HKEY_DYN_DATA, kKey, name, Value::binary({static_cast<unsigned char>(*v),
                                                                          static_cast<unsigned char>(*v >> 8),
                                                                          static_cast<unsigned char>(*v >> 16),
                                                                          static_cast<unsigned char>(*v >> 24)}));
    else
      h.registryStore->removeValue(HKEY_DYN_DATA, kKey, name);
  }
};

TEST_P(OnlineStatisticsTest, ShowsWhatTheCountersSay) {
  const ScenarioRow& row = GetParam();
  for (const Step& step : row.steps) {
    switch (step.kind) {
      case Step::Counters:
        // Adds the key with KEY_READ before every Counters step, so the scenario works whether or
        // not an earlier step created it.
        h.registryStore->addKey(HKEY_DYN_DATA, kKey, registry::KEY_READ);
        setCounter(kReceived, step.r);
        setCounter(kSent, step.x);
        setCounter(kSpeed, step.s);
        break;
      case Step::Sample: stats.Timer3_Timer(); break;
      case Step::Reset: stats.ResetStatistics(); break;
      case Step::Load: stats.loadStep(); break;
    }
  }
  EXPECT_EQ(form.Text2.Text(), row.texts[0]);
  EXPECT_EQ(form.Text3.Text(), row.texts[1]);
  EXPECT_EQ(form.Text4.Text(), row.texts[2]);
  EXPECT_EQ(form.Text5.Text(), row.texts[3]);
  EXPECT_EQ((State{stats.sentBase(), stats.receivedBase(), stats.lastReceived(), stats.sampleCount(),
                   stats.currentRate(), stats.averageRate(), stats.rateSum()}),
            row.state);
  // Every registry read must close the key it opened, including reads that find no key or no
  // value.
  EXPECT_EQ(h.registry.openHandleCount(), 0u) << "every key opened by a read is closed";
}

constexpr std::uint32_t kMinus2e9 = 0x88CA6C00;  // -2,000,000,000 as a 32-bit pattern
constexpr std::int32_t kMax = 2147483647;

// The expected rates are ten times the byte difference between samples. The average is rateSum /
// sampleCount, and halves round to even: 50/4 = 12.5 gives 12, while 70/4 = 17.5 gives 18.
const ScenarioRow kScenarios[] = {
    {"no counters at all",
     {kSample, kSample},
     {"eB: 0", "gB: 0", "verbunden mit", "[ 0 ] 0"},
     {0, 0, 0, 0, 0, 0, 0}},
    {"a key without the counters",
     {counters(std::nullopt, std::nullopt, std::nullopt), kSample},
     {"eB: 0", "gB: 0", "verbunden mit", "[ 0 ] 0"},
     {0, 0, 0, 0, 0, 0, 0}},
    {"unchanged counters add a rate of 0 and average again",
     {counters(1000, 200, 56000), kSample, kSample},
     {"eB: 1000", "gB: 200", "56000 bps", "[ 10000 ] 0"},
     {0, 0, 1000, 1, 0, 10000, 10000}},
    {"a reset with no traffic",
     {counters(1000, 200, 56000), kSample, kReset, counters(1000, 200, 64000), kSample},
     {"eB: 0", "gB: 0", "56000 bps", "[ 0 ] 0"},
     {200, 1000, 1000, 1, 0, 0, 0}},
    {"a reset then an increase d gives 10 d and an average of 5 d",
     {counters(1000, 200, 56000), kSample, kReset, counters(1037, 230, 64000), kSample},
     {"eB: 37", "gB: 30", "64000 bps", "[ 185 ] 370"},
     {200, 1000, 1037, 2, 370, 185, 370}},
    {"an average of 12.5 rounds to 12",
     {counters(1000, 0, 0), kSample, kReset, counters(1001, 0, 0), kSample, counters(1002, 0, 0), kSample,
      counters(1005, 0, 0), kSample},
     {"eB: 5", "gB: 0", "0 bps", "[ 12 ] 30"},
     {0, 1000, 1005, 4, 30, 12, 50}},
    {"an average of 17.5 rounds to 18",
     {counters(1000, 0, 0), kSample, kReset, counters(1001, 0, 0), kSample, counters(1002, 0, 0), kSample,
      counters(1007, 0, 0), kSample},
     {"eB: 7", "gB: 0", "0 bps", "[ 18 ] 50"},
     {0, 1000, 1007, 4, 50, 18, 70}},
    {"a received counter falling below the last sample",
     {counters(5000, 100, 0), kSample, kReset, counters(120, 100, 33600), kSample},
     {"eB: -4880", "gB: 0", "33600 bps", "[ 0 ] 0"},
     {100, 5000, 120, 1, 0, 0, 0}},
    {"a negative received counter leaves its box",
     {counters(0x80000005, 10, 9600), kSample},
     {"empfangene Bytes", "gB: 10", "9600 bps", "[ 0 ] 0"},
     {0, 0, -2147483643, 0, 0, 0, 0}},
    {"a negative sent counter leaves its box and the speed",
     {counters(500, 0xFFFFFFF0, 9600), kSample},
     {"eB: 500", "gesendete Bytes", "verbunden mit", "[ 5000 ] 5000"},
     {0, 0, 500, 1, 5000, 5000, 5000}},
    {"the speed only once received differs from its baseline",
     {counters(0, 10, 28800), kSample},
     {"eB: 0", "gB: 10", "verbunden mit", "[ 0 ] 0"},
     {0, 0, 0, 0, 0, 0, 0}},
    {"the speed once received has moved",
     {counters(0, 10, 28800), kSample, counters(1, 10, 28800), kSample},
     {"eB: 1", "gB: 10", "28800 bps", "[ 10 ] 10"},
     {0, 0, 1, 1, 10, 10, 10}},
    {"the load step starts the rate at the baseline",
     {counters(1000, 0, 0), kReset, kLoad, kSample},
     {"eB: 0", "gB: 0", "verbunden mit", "[ 0 ] 0"},
     {0, 1000, 1000, 1, 0, 0, 0}},
    {"rates beyond 32 bits stop at the largest number",
     {counters(300000000, 0, 0), kSample, counters(300000001, 0, 0), kSample},
     {"eB: 300000001", "gB: 0", "0 bps", "[ 1073741824 ] 10"},
     {0, 0, 300000001, 2, 10, 1073741824, kMax}},
    {"a count that wraps past 2 GiB keeps the rate going across the wrap",
     {counters(2147483000, 100, 56000), kReset, kLoad, counters(2147483600, 150, 56000), kSample,
      counters(500, 200, 56000), kSample},
     {"eB: -2147482500", "gB: 100", "56000 bps", "[ 3827 ] 5480"},  // 48 + 500 bytes across the wrap
     {100, 2147483000, 500, 3, 5480, 3827, 11480}},
    {"a step back from below the top quarter is a new connection, not a wrap",
     {counters(1610612735, 0, 0), kReset, kLoad, counters(100, 0, 0), kSample},
     {"eB: -1610612635", "gB: 0", "0 bps", "[ 0 ] 0"},
     {0, 1610612735, 100, 1, 0, 0, 0}},
    {"differences against a negative baseline stop at the largest number",
     {counters(kMinus2e9, kMinus2e9, 0), kReset, counters(2000000000, 2000000000, 0), kSample},
     {"eB: 2147483647", "gB: 2147483647", "0 bps", "[ 1073741824 ] 2147483647"},
     {-2000000000, -2000000000, 2000000000, 2, kMax, 1073741824, kMax}},
};

// The suite names each instance after its description, with every character that is not a letter
// or digit turned into '_'.
INSTANTIATE_TEST_SUITE_P(Scenarios, OnlineStatisticsTest, ::testing::ValuesIn(kScenarios), [](const auto& info) {
  std::string name;
  // Casting to unsigned char keeps std::isalnum defined for bytes above 127.
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

// A store that notes which queries reach it: "size" for a query without a data buffer, "read" for
// one with a buffer.
class RecordingStore : public registry::MemoryStore {
 public:
  // Records the queries in the order they reach the store; each ReadRow compares this list with
  // its calls.
  std::vector<std::string> calls;
  // Answers a size query with the stored value's type and byte count, without handing over the
  // data.
  std::optional<registry::ValueInfo> valueInfo(registry::HKEY root, std::string_view path,
                                               std::string_view name) override {
    calls.push_back("size");
    auto v = MemoryStore::value(root, path, name);
    if (!v) return std::nullopt;
    return registry::ValueInfo{v->type, static_cast<registry::DWORD>(v->data.size())};
  }
  // The read that returns the bytes; it is recorded separately so a row can show whether it was
  // reached.
  std::optional<Value> value(registry::HKEY root, std::string_view path, std::string_view name) override {
    calls.push_back("read");
    return MemoryStore::value(root, path, name);
  }
};

struct ReadRow {
  const char* what;
  bool root;
  // An empty optional means the key is not created at all. A number is the access the key grants,
  // and the rows show reads failing when 0x11 is granted.
  std::optional<registry::DWORD> keyAccess;  // nothing: no key
  // An empty optional leaves the value out, so the read stops after the size query (see "no
  // value").
  std::optional<Value> value;                // stored under "Dial-Up Adapter\BytesRecvd"
  const char* name;                          // the name asked for
  // The expected return of ReadDialUpCounter, taken as a signed 32-bit number. Four 0xFF bytes
  // therefore read as -1.
  std::int32_t result;
  std::vector<std::string> calls;
};

void PrintTo(const ReadRow& row, std::ostream* os) { *os << row.what; }

class ReadDialUpCounterTest : public ::testing::TestWithParam<ReadRow> {};

TEST_P(ReadDialUpCounterTest, ReadsFourBytesOrGivesZero) {
  const ReadRow& row = GetParam();
  testing::Harness h;
  auto store = std::make_shared<RecordingStore>();
  registry::Registry reg(store);
  // Each fixture step is optional, so a row can stop the read at the root, at the key, or at the
  // value.
  if (row.root) store->addRoot(HKEY_DYN_DATA);
  if (row.keyAccess) store->addKey(HKEY_DYN_DATA, kKey, *row.keyAccess);
  if (row.value) store->setValue(HKEY_DYN_DATA, kKey, kReceived, *row.value);
  ReadoutForm form{h.app};
  // The readout reads through reg, which wraps the recording store, so the store sees every query
  // the read makes.
  OnlineStatistics stats{form.Text2, form.Text3, form.Text4, form.Text5, reg};

  EXPECT_EQ(stats.ReadDialUpCounter(row.name), row.result);
  EXPECT_EQ(store->calls, row.calls);
  // Run even when the read failed partway, after opening the key and finding no value.
  EXPECT_EQ(reg.openHandleCount(), 0u) << "the key is closed after every read that opened it";
}

using Calls = std::vector<std::string>;
// The size query always comes first; the read of the data follows it only when a value exists.
const Calls kSizeThenRead{"size", "read"};

// A value shorter than four bytes fills the low bytes, so 34 12 reads as 0x1234. One longer than
// four bytes yields 0, after both queries. A text value is read by its bytes alone, so "12" gives
// 0x3231.
const ReadRow kReads[] = {
    {"no root", false, std::nullopt, std::nullopt, kReceived, 0, {}},
    {"no key", true, std::nullopt, std::nullopt, kReceived, 0, {}},
    {"a key that does not grant enumerate and notify", true, 0x11, Value::dword(7), kReceived, 0, {}},
    {"a key that grants exactly 0x19", true, 0x19, Value::dword(1234), kReceived, 1234, kSizeThenRead},
    {"no value", true, 0x19, std::nullopt, kReceived, 0, {"size"}},
    {"names in another case", true, registry::KEY_READ, Value::dword(99), "DIAL-UP ADAPTER\\bytesrecvd", 99,
     kSizeThenRead},
    {"all bits set is -1", true, registry::KEY_READ, Value::binary({0xFF, 0xFF, 0xFF, 0xFF}), kReceived, -1,
     kSizeThenRead},
    {"a short value fills the low bytes", true, registry::KEY_READ, Value::binary({0x34, 0x12}), kReceived, 0x1234,
     kSizeThenRead},
    {"a value of no bytes", true, registry::KEY_READ, Value::binary({}), kReceived, 0, kSizeThenRead},
    {"a value longer than four bytes fails", true, registry::KEY_READ, Value::binary({1, 2, 3, 4, 5, 6, 7, 8}),
     kReceived, 0, kSizeThenRead},
    {"the type is not looked at", true, registry::KEY_READ, Value::text("12"), kReceived, 0x3231, kSizeThenRead},
};

// Names each instance after its description, in the same way as the scenario suite above.
INSTANTIATE_TEST_SUITE_P(Cases, ReadDialUpCounterTest, ::testing::ValuesIn(kReads), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

}  // namespace
}  // namespace velmora::mainwindow
