// GetKeyValue and StartSysInfo. Real: the registry functions over the in-memory store (wrapped to
// see which keys are opened), the file search on folders the tests make, the forms runtime's
// message box recorder. Faked: the program start, by the recording shell.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "about/SysInfoLauncher.h"
#include "platform/basic/RuntimeError.h"
#include "platform/registry/LiveStore.h"
#include "platform/registry/MemoryStore.h"
#include "platform/registry/Registry.h"
#include "platform/registry/SystemInfoFolder.h"
#include "platform/registry/SystemInfoProgram.h"
#include "platform/shell/RecordingShell.h"
#include "support/ScratchFolder.h"
#include "support/Harness.h"

namespace velmora::about {
namespace {

using namespace registry;
using Call = shell::RecordingShell::Call;

// Every GetKeyValue row reads the value named "V" under this path below HKEY_LOCAL_MACHINE.
constexpr const char* kKey = "SOFTWARE\\Velmora\\Test";

// One case of the table: setUp fills a fresh store, throws picks EXPECT_THROW over comparing the
// return value with result, and keyVal is what the output string must hold afterwards.
struct GetKeyValueRow {
  const char* what;
  std::function<void(MemoryStore&)> setUp;
  bool throws;
  bool result;
  std::string keyVal;  // after the call; every row passes "before" in
};

// Each row gets its own store and Registry, so a handle left open by one row cannot hide in
// another, and the handle count is checked even after a throw.
TEST(GetKeyValue, ReadsConvertsOrFailsAndAlwaysClosesTheKey) {
  const std::string text = "/usr/bin/hardinfo";
  // Turns a Value into a setUp function that stores it as "V" under kKey; the inner lambda keeps
  // its own copy, so each row's value lives as long as the row.
  const auto set = [](Value v) { return [v](MemoryStore& s) { s.setValue(HKEY_LOCAL_MACHINE, kKey, "V", v); }; };
  // The rows fix the limit at 1024 bytes: 1024 'a' without a NUL and 1023 'b' with one both come
  // to exactly 1024 and are read whole, but 1024 'c' plus its NUL makes 1025 and fails with keyVal
  // emptied. Failed reads expect "", while expandable text, binary data and the throwing
  // zero-length row expect "before" untouched.
  const GetKeyValueRow rows[] = {
      {"text stored with its NUL", set(Value::text(text)), false, true, text},
      {"text stored without its NUL", set(Value::text(text, REG_SZ, false)), false, true, text},
      {"a NUL inside the text stays: the cut is at the byte count",
       set(Value{REG_SZ, {'a', 'b', 0, 'c', 'd', 0}}), false, true, std::string("ab\0cd", 5)},
      {"a lone NUL is an empty text", set(Value{REG_SZ, {0}}), false, true, ""},
      {"a one-byte text without NUL", set(Value::text("x", REG_SZ, false)), false, true, "x"},
      {"32-bit number", set(Value::dword(0x12345678)), false, true, "&h12345678"},
      {"expandable text is read but left as passed", set(Value::text("%HOME%/x", REG_EXPAND_SZ)), false, true,
       "before"},
      {"binary data is read but left as passed", set(Value::binary({'a', 'b'})), false, true, "before"},
      {"1024 bytes without NUL fill the buffer exactly", set(Value::text(std::string(1024, 'a'), REG_SZ, false)),
       false, true, std::string(1024, 'a')},
      {"1023 characters and their NUL", set(Value::text(std::string(1023, 'b'))), false, true,
       std::string(1023, 'b')},
      {"longer than 1024 bytes", set(Value::text(std::string(1024, 'c'))), false, false, ""},
      {"zero-length value has no last byte to cut at", set(Value{REG_SZ, {}}), true, false, "before"},
      {"missing key", [](MemoryStore& s) { s.addRoot(HKEY_LOCAL_MACHINE); }, false, false, ""},
      {"missing value",
       [](MemoryStore& s) { s.setValue(HKEY_LOCAL_MACHINE, kKey, "Other", Value::text("x")); }, false, false, ""},
      {"no HKEY_LOCAL_MACHINE on this system", [](MemoryStore&) {}, false, false, ""},
      {"key that grants only read",
       [&](MemoryStore& s) {
         // The value is stored first and addKey then names KEY_READ as what the key grants; the
         // row expects the read to succeed with that right alone.
         s.setValue(HKEY_LOCAL_MACHINE, kKey, "V", Value::text(text));
         s.addKey(HKEY_LOCAL_MACHINE, kKey, KEY_READ);
       },
       false, true, text},
      {"key that grants less than read",
       [&](MemoryStore& s) {
         // With only KEY_QUERY_VALUE granted, the row expects the open to fail, so GetKeyValue
         // returns false and empties keyVal.
         s.setValue(HKEY_LOCAL_MACHINE, kKey, "V", Value::text(text));
         s.addKey(HKEY_LOCAL_MACHINE, kKey, KEY_QUERY_VALUE);
       },
       false, false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto store = std::make_shared<MemoryStore>();
    row.setUp(*store);
    Registry reg(store);
    // Seeded with "before" so that a row can tell a written value, an emptied one and one left
    // alone apart.
    std::string keyVal = "before";
    // Only the zero-length row throws; keyVal must still read "before" afterwards.
    if (row.throws) {
      EXPECT_THROW(GetKeyValue(reg, HKEY_LOCAL_MACHINE, kKey, "V", keyVal), basic::RuntimeError);
    } else {
      EXPECT_EQ(GetKeyValue(reg, HKEY_LOCAL_MACHINE, kKey, "V", keyVal), row.result);
    }
    EXPECT_EQ(keyVal, row.keyVal);
    // Zero open handles here means the key was closed on every path, including the one that threw.
    EXPECT_EQ(reg.openHandleCount(), 0u);
  }
}

// Records which keys are looked at, so a test can tell that the second place was never read.
class SpyStore : public Store {
 public:
  // The inner MemoryStore is shared, so the test can still set values through its own pointer
  // after the spy has been built.
  explicit SpyStore(std::shared_ptr<MemoryStore> inner) : inner_(std::move(inner)) {}
  // The path of each keyAccess call, in call order, with repeats kept.
  std::vector<std::string> keysLookedAt;

  // hasRoot and value pass straight through; only keyAccess is recorded.
  bool hasRoot(HKEY root) const override { return inner_->hasRoot(root); }
  std::optional<DWORD> keyAccess(HKEY root, std::string_view path) const override {
    // keyAccess is const in Store, hence the const_cast; the path is recorded before delegating,
    // so keys that do not exist are counted as looked at too.
    const_cast<SpyStore*>(this)->keysLookedAt.emplace_back(path);
    return inner_->keyAccess(root, path);
  }
  std::optional<Value> value(HKEY root, std::string_view path, std::string_view name) override {
    return inner_->value(root, path, name);
  }

 private:
  std::shared_ptr<MemoryStore> inner_;
};

// Public: the cases of the table below set it up.
class StartSysInfoTest : public ::testing::Test {
 public:
  testing::Harness h;
  // The table test replaces memory and spy for each row, and setFirst, setSecond and
  // secondLookedAt go through these members, so they always act on the current row's store.
  std::shared_ptr<MemoryStore> memory = std::make_shared<MemoryStore>();
  std::shared_ptr<SpyStore> spy = std::make_shared<SpyStore>(memory);
  Registry reg{spy};
  // A fresh one for each case of a table.
  std::unique_ptr<testing::ScratchFolder> folders = std::make_unique<testing::ScratchFolder>();
  // folders is replaced for each row, so a reference from here must not be kept from one row to
  // the next.
  testing::ScratchFolder& scratch() { return *folders; }

  void setFirst(Value v) { memory->setValue(HKEY_LOCAL_MACHINE, kSysInfoPathKey, kSysInfoPathValue, v); }
  void setSecond(const std::string& folder) {
    memory->setValue(HKEY_LOCAL_MACHINE, kSysInfoFolderKey, kSysInfoFolderValue, Value::text(folder));
  }
  // True once any keyAccess touched the folder key, that is, once StartSysInfo went on to the
  // second place.
  bool secondLookedAt() const {
    for (const auto& k : spy->keysLookedAt)
      if (k == kSysInfoFolderKey) return true;
    return false;
  }
};

// setUp returns the path startProgram must get: nullopt means no start is expected at all, while
// "" means a start with an empty path.
struct StartRow {
  const char* what;
  std::function<std::optional<std::string>(StartSysInfoTest&)> setUp;  // returns the program asked to start
  bool started;      // whether the start succeeds (else the one message shows)
  bool readsSecond;  // whether the second place is looked at
};

// No file is ever made at this path; rows that use it pass only because a program from the first
// place is started without a file check.
constexpr const char* kInstalled = "/opt/velmora-test/hardinfo";

TEST_F(StartSysInfoTest, StartsTheToolOrShowsTheOneMessage) {
  const StartRow rows[] = {
      {"first place valid: started without a file check, second not read",
       [](StartSysInfoTest& t) {
         // The second place also holds a valid folder with the file, yet readsSecond is false: a
         // readable first place ends the search.
         t.setFirst(Value::text(kInstalled));
         t.setSecond(t.scratch().folder("second").string());
         t.scratch().file("second/MSINFO32.EXE");
         return std::optional<std::string>(kInstalled);
       },
       true, false},
      {"first place under a key that grants only read",
       [](StartSysInfoTest& t) {
         t.setFirst(Value::text(kInstalled));
         // Both keys grant only KEY_READ, and the start must still go through.
         t.memory->addKey(HKEY_LOCAL_MACHINE, kSysInfoPathKey, KEY_READ);
         t.memory->addKey(HKEY_LOCAL_MACHINE, kSysInfoFolderKey, KEY_READ);
         return std::optional<std::string>(kInstalled);
       },
       true, false},
      {"first missing, second holds a folder with the file",
       [](StartSysInfoTest& t) {
         t.setSecond(t.scratch().folder("tools").string());
         // The path returned by file() is exactly what startProgram must receive.
         return std::optional<std::string>(t.scratch().file("tools/MSINFO32.EXE", "", 0755).string());
       },
       true, true},
      {"first key without its value, the file in the second folder in lower case",
       [](StartSysInfoTest& t) {
         // The key exists but holds only "Other", so the first read fails and the second place is
         // tried.
         t.memory->setValue(HKEY_LOCAL_MACHINE, kSysInfoPathKey, "Other", Value::text(kInstalled));
         t.setSecond(t.scratch().folder("tools").string());
         // The expected start is the lower-case path, so the file is found in the folder whatever
         // the case of its name.
         return std::optional<std::string>(t.scratch().file("tools/msinfo32.exe", "", 0755).string());
       },
       true, true},
      {"first too long to read, second with the file",
       [](StartSysInfoTest& t) {
         // 1100 bytes exceed the 1024-byte buffer, so the first read fails and the search goes on.
         t.setFirst(Value::text(std::string(1100, 'x')));
         t.setSecond(t.scratch().folder("tools").string());
         return std::optional<std::string>(t.scratch().file("tools/MSINFO32.EXE").string());
       },
       true, true},
      {"second folder without the file",
       [](StartSysInfoTest& t) {
         t.setSecond(t.scratch().folder("empty").string());
         // A file with another name does not count; no start, and the message shows.
         t.scratch().file("empty/MSINFO64.EXE");
         return std::optional<std::string>();
       },
       false, true},
      {"second folder where the name is a folder",
       [](StartSysInfoTest& t) {
         t.setSecond(t.scratch().folder("tools").string());
         // A folder carrying the sought name is not taken for the program.
         t.scratch().folder("tools/MSINFO32.EXE");
         return std::optional<std::string>();
       },
       false, true},
      {"second folder that does not exist",
       [](StartSysInfoTest& t) {
         // This folder is never created.
         t.setSecond((t.scratch() / "gone").string());
         return std::optional<std::string>();
       },
       false, true},
      {"neither place",
       [](StartSysInfoTest& t) {
         // The root exists but holds neither key.
         t.memory->addRoot(HKEY_LOCAL_MACHINE);
         return std::optional<std::string>();
       },
       false, true},
      {"first place names a program that cannot be started",
       [](StartSysInfoTest& t) {
         t.setFirst(Value::text("/nowhere/tool"));
         // The recording shell fails starts of listed programs, but still records the call, so one
         // startProgram call and the message are expected.
         t.h.shell.unstartable.push_back("/nowhere/tool");
         return std::optional<std::string>("/nowhere/tool");
       },
       false, false},
      {"first place an expandable text: read, path left empty, the start fails",
       [](StartSysInfoTest& t) {
         t.setFirst(Value::text(kInstalled, REG_EXPAND_SZ));
         // An expandable text is read but leaves the path empty, so startProgram gets "" and
         // fails, and the second place is not tried.
         return std::optional<std::string>("");
       },
       false, false},
      {"first place of zero length",
       [](StartSysInfoTest& t) {
         // A zero-length value makes GetKeyValue throw, yet StartSysInfo must return normally with
         // the message and must not fall back to the second place, even though it holds the file.
         t.setFirst(Value{REG_SZ, {}});
         t.setSecond(t.scratch().folder("tools").string());
         t.scratch().file("tools/MSINFO32.EXE");
         return std::optional<std::string>();
       },
       false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Fresh stores, shell records, message boxes and folders for each row, so nothing from earlier
    // rows counts.
    memory = std::make_shared<MemoryStore>();
    spy = std::make_shared<SpyStore>(memory);
    Registry registry(spy);
    h.shell.calls.clear();
    h.shell.unstartable.clear();
    h.messageBoxes.clear();
    folders = std::make_unique<testing::ScratchFolder>();
    const auto program = row.setUp(*this);

    // Passes the local Registry, built on this row's spy.
    StartSysInfo(h.app, registry, h.shell);

    std::vector<Call> expected;
    // nullopt leaves expected empty: no start at all.
    if (program) expected.push_back({"startProgram", {*program}});
    EXPECT_EQ(h.shell.calls, expected);
    if (row.started)
      EXPECT_TRUE(h.messageBoxes.empty());
    else
      EXPECT_EQ(h.messageBoxes, std::vector<std::string>{"Velmora|System Information Is Unavailable At This Time"});
    EXPECT_EQ(secondLookedAt(), row.readsSecond);
    // Every key StartSysInfo opened must also be closed again.
    EXPECT_EQ(registry.openHandleCount(), 0u);
  }
}

// LiveStore sources work out their values from the disk at each read, so the scratch folders made
// between calls change the result.
TEST_F(StartSysInfoTest, StartsWhatThisMachinesStoreFindsAtEitherPlace) {
  auto live = std::make_shared<LiveStore>();
  const std::string searchPath = (scratch() / "bin").string();
  // SystemInfoProgram looks for "hardinfo" in searchPath; SystemInfoFolder offers the msinfo
  // folder.
  live->addSource(HKEY_LOCAL_MACHINE, kSysInfoPathKey,
                  std::make_shared<SystemInfoProgram>(std::vector<std::string>{"hardinfo"},
                                                      [searchPath] { return searchPath; }));
  live->addSource(HKEY_LOCAL_MACHINE, kSysInfoFolderKey,
                  std::make_shared<SystemInfoFolder>(std::vector<std::string>{(scratch() / "msinfo").string()}));
  Registry registry(live);

  // Nothing exists yet, so the first message shows.
  StartSysInfo(h.app, registry, h.shell);
  EXPECT_EQ(h.messageBoxes, std::vector<std::string>{"Velmora|System Information Is Unavailable At This Time"});
  // The folder now exists but is empty: a second message.
  scratch().folder("msinfo");
  StartSysInfo(h.app, registry, h.shell);
  EXPECT_EQ(h.messageBoxes.size(), 2u);
  // The file in the folder is found through the second place and started.
  const auto inFolder = scratch().file("msinfo/MSINFO32.EXE", "", 0755).string();
  StartSysInfo(h.app, registry, h.shell);
  // Once hardinfo is in bin, the first place is readable and wins over the folder.
  const auto installed = scratch().file("bin/hardinfo", "", 0755).string();
  StartSysInfo(h.app, registry, h.shell);
  EXPECT_EQ(h.shell.calls, (std::vector<Call>{{"startProgram", {inFolder}}, {"startProgram", {installed}}}));
  // Still two messages: both later calls started a program.
  EXPECT_EQ(h.messageBoxes.size(), 2u);
}

}  // namespace
}  // namespace velmora::about
