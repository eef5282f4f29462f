// The registry functions over the in-memory store, which tests fill as they need. Nothing is faked:
// the store is the one the unit tests of the windows use.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "platform/registry/MemoryStore.h"
#include "platform/registry/Registry.h"

namespace velmora::registry {
namespace {

constexpr BYTE kUntouched = 0xAA;
constexpr int kSizeQuery = -1;  // no data buffer

// One open-then-query case: the open's arguments and expected code, then, for rows whose open
// succeeds, the value to query, the buffer offered and the expected code, type, size and leading
// bytes. Rows whose open fails end at openCode and leave the rest at their defaults.
struct QueryRow {
  const char* what;
  HKEY root;
  const char* subKey;
  DWORD access;
  LONG openCode;
  // The rest only when the open succeeds.
  const char* value = nullptr;  // nullptr: the key's default value
  int bufferSize = 0;           // kSizeQuery, or the size offered in a 16-byte buffer
  LONG queryCode = 0;
  DWORD type = 0;               // expected type, when the query found the value
  DWORD size = 0;               // expected *dataSize after the call
  // Compared only when the query succeeds; on any other code the whole buffer must still hold
  // kUntouched.
  std::vector<BYTE> bytes = {};  // expected start of the buffer
};

// Googletest prints a row through this, so a failing case is named by its description instead of a
// dump of its fields.
void PrintTo(const QueryRow& row, std::ostream* os) { *os << row.what; }

class RegistryFunctionsTest : public ::testing::TestWithParam<QueryRow> {
 protected:
  // Declared before registry, so it is built first: members are initialized in declaration order,
  // and registry's initializer needs store already made. Tests fill store and read back through
  // registry.
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  Registry registry{store};

  // The Velmora key gets one value of each kind the rows query. ReadOnly is added with only
  // KEY_READ and ListOnly with only KEY_ENUMERATE_SUB_KEYS, and the rows expect each to refuse
  // wider rights.
  RegistryFunctionsTest() {
    store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Text", Value::text("abc"));
    // Stored with the last argument false; the "text stored without NUL" row then expects 3 bytes,
    // against 4 for "abc", so that flag decides whether a terminating NUL is kept.
    store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Bare", Value::text("xyz", REG_SZ, false));
    store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Expand", Value::text("%TEMP%", REG_EXPAND_SZ));
    store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Binary", Value::binary({1, 2, 3}));
    store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Number", Value::dword(0x12345678));
    store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Empty", Value::binary({}));
    // The empty name holds the key's default value, which the rows reach both by a null name and
    // by "".
    store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "", Value::text("default"));
    store->setValue(HKEY_LOCAL_MACHINE, "Software\\ReadOnly", "Text", Value::text("r"));
    store->addKey(HKEY_LOCAL_MACHINE, "Software\\ReadOnly", KEY_READ);
    store->setValue(HKEY_LOCAL_MACHINE, "Software\\ListOnly", "Text", Value::text("l"));
    store->addKey(HKEY_LOCAL_MACHINE, "Software\\ListOnly", KEY_ENUMERATE_SUB_KEYS);
  }
};

// A failed open must leave key at 0 and count no handle. A successful one is queried into a
// 16-byte buffer, its type and size are checked on success or ERROR_MORE_DATA, and its bytes are
// checked. It is then closed, and the open-handle count must return to 0.
TEST_P(RegistryFunctionsTest, OpensQueriesAndCloses) {
  const QueryRow& row = GetParam();
  // Starts at a nonzero value, so an open that fails without clearing the handle is caught by the
  // check that it is 0.
  HKEY key = 0xDEAD;
  ASSERT_EQ(registry.RegOpenKeyExA(row.root, row.subKey, 0, row.access, &key), row.openCode);
  if (row.openCode != ERROR_SUCCESS) {
    EXPECT_EQ(key, 0u) << "a failed open leaves no handle";
    EXPECT_EQ(registry.openHandleCount(), 0u);
    return;
  }

  std::array<BYTE, 16> buffer;
  buffer.fill(kUntouched);
  // Checked only on ERROR_SUCCESS or ERROR_MORE_DATA, the codes where the call must report the
  // type; elsewhere 0xDEAD may remain.
  DWORD type = 0xDEAD;
  // A size query starts at 0xDEAD to show the call overwrote it. Otherwise the row's size is
  // offered. For example, "number into a buffer too small" offers 3, gets ERROR_MORE_DATA and a
  // size of 4, and the buffer stays all kUntouched.
  DWORD size = row.bufferSize == kSizeQuery ? 0xDEAD : static_cast<DWORD>(row.bufferSize);
  const LONG code = registry.RegQueryValueExA(key, row.value, nullptr, &type, row.bufferSize == kSizeQuery ? nullptr : buffer.data(), &size);
  EXPECT_EQ(code, row.queryCode);
  if (code == ERROR_SUCCESS || code == ERROR_MORE_DATA) {
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(size, row.size);
  }
  if (row.bufferSize != kSizeQuery) {
    // Only a successful query may write, and only the expected bytes. For "binary, shorter than
    // the buffer" that means 1, 2, 3 followed by thirteen kUntouched bytes.
    const std::size_t written = code == ERROR_SUCCESS ? row.bytes.size() : 0;
    EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + written), row.bytes);
    for (std::size_t i = written; i < buffer.size(); ++i)
      EXPECT_EQ(buffer[i], kUntouched) << "byte " << i << " was written";
  }
  EXPECT_EQ(registry.RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(registry.openHandleCount(), 0u);
}

// Expected sizes count the terminating NUL wherever the text keeps one: "abc" gives 4, "%TEMP%" 7
// and "default" 8.
const QueryRow kRows[] = {
    {"missing key", HKEY_LOCAL_MACHINE, "Software\\Nothing", KEY_READ, ERROR_FILE_NOT_FOUND},
    {"missing parent", HKEY_LOCAL_MACHINE, "Nothing\\Velmora", KEY_READ, ERROR_FILE_NOT_FOUND},
    {"root this system lacks", HKEY_DYN_DATA, "PerfStats\\StatData", 0x19, ERROR_INVALID_HANDLE},
    {"handle never opened", 0x1234, "Velmora", KEY_READ, ERROR_INVALID_HANDLE},
    {"full access to a read-only key", HKEY_LOCAL_MACHINE, "Software\\ReadOnly", 0x2003F, ERROR_ACCESS_DENIED},
    {"KEY_ALL_ACCESS to a read-only key", HKEY_LOCAL_MACHINE, "Software\\ReadOnly", KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
    {"GENERIC_ALL to a read-only key", HKEY_LOCAL_MACHINE, "Software\\ReadOnly", GENERIC_ALL, ERROR_ACCESS_DENIED},
    {"query rights to a key that only lists", HKEY_LOCAL_MACHINE, "Software\\ListOnly", 0x19, ERROR_ACCESS_DENIED},
    {"0x19 to a read-only key", HKEY_LOCAL_MACHINE, "Software\\ReadOnly", 0x19, ERROR_SUCCESS, "Text", 16,
     ERROR_SUCCESS, REG_SZ, 2, {'r', 0}},
    {"GENERIC_READ maps onto read rights", HKEY_LOCAL_MACHINE, "Software\\ReadOnly", GENERIC_READ, ERROR_SUCCESS,
     "Text", 16, ERROR_SUCCESS, REG_SZ, 2, {'r', 0}},
    {"MAXIMUM_ALLOWED takes what the key grants", HKEY_LOCAL_MACHINE, "Software\\ReadOnly", MAXIMUM_ALLOWED,
     ERROR_SUCCESS, "Text", 16, ERROR_SUCCESS, REG_SZ, 2, {'r', 0}},
    {"registry view flags are no rights", HKEY_LOCAL_MACHINE, "Software\\ReadOnly", KEY_READ | KEY_WOW64_64KEY,
     ERROR_SUCCESS, "Text", 16, ERROR_SUCCESS, REG_SZ, 2, {'r', 0}},
    {"opened without query rights", HKEY_LOCAL_MACHINE, "Software\\ListOnly", KEY_ENUMERATE_SUB_KEYS, ERROR_SUCCESS,
     "Text", 16, ERROR_ACCESS_DENIED},
    {"missing value", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x2003F, ERROR_SUCCESS, "Nothing", 16,
     ERROR_FILE_NOT_FOUND},
    {"size query", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "Text", kSizeQuery, ERROR_SUCCESS,
     REG_SZ, 4},
    {"size query of a missing value", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "Nothing",
     kSizeQuery, ERROR_FILE_NOT_FOUND},
    {"names in any case", HKEY_LOCAL_MACHINE, "SOFTWARE\\velmora", 0x19, ERROR_SUCCESS, "tEXT", 16, ERROR_SUCCESS,
     REG_SZ, 4, {'a', 'b', 'c', 0}},
    {"text with its NUL", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "Text", 16, ERROR_SUCCESS,
     REG_SZ, 4, {'a', 'b', 'c', 0}},
    {"text stored without NUL", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "Bare", 16,
     ERROR_SUCCESS, REG_SZ, 3, {'x', 'y', 'z'}},
    {"expandable text", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "Expand", 16, ERROR_SUCCESS,
     REG_EXPAND_SZ, 7, {'%', 'T', 'E', 'M', 'P', '%', 0}},
    {"binary, shorter than the buffer", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "Binary", 8,
     ERROR_SUCCESS, REG_BINARY, 3, {1, 2, 3}},
    {"number, little-endian, exact fit", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "Number", 4,
     ERROR_SUCCESS, REG_DWORD, 4, {0x78, 0x56, 0x34, 0x12}},
    {"number into a buffer too small", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "Number", 3,
     ERROR_MORE_DATA, REG_DWORD, 4},
    {"text into an empty buffer", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "Text", 0,
     ERROR_MORE_DATA, REG_SZ, 4},
    {"value of no bytes", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "Empty", 4, ERROR_SUCCESS,
     REG_BINARY, 0, {}},
    {"default value by null name", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, nullptr, 16,
     ERROR_SUCCESS, REG_SZ, 8, {'d', 'e', 'f', 'a', 'u', 'l', 't', 0}},
    {"default value by empty name", HKEY_LOCAL_MACHINE, "Software\\Velmora", 0x19, ERROR_SUCCESS, "", kSizeQuery,
     ERROR_SUCCESS, REG_SZ, 8},
};

// Googletest accepts only letters, digits and underscores in test names, so every other character
// of the description becomes '_'; "missing key" becomes missing_key.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryFunctionsTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// Lets plain TEST_F tests reuse the filled store; these tests never call GetParam.
class RegistryHandlesTest : public RegistryFunctionsTest {};

// Once closed, a handle fails every function with ERROR_INVALID_HANDLE, including a second close.
// An open below it still clears its output handle, and the next open gets a different value.
TEST_F(RegistryHandlesTest, AClosedHandleIsInvalidForEveryFunction) {
  HKEY key = 0;
  ASSERT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Velmora", 0, KEY_READ, &key), ERROR_SUCCESS);
  ASSERT_EQ(registry.RegCloseKey(key), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(registry.RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  HKEY sub = 0xDEAD;
  EXPECT_EQ(registry.RegOpenKeyExA(key, "", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
  EXPECT_EQ(sub, 0u);
  EXPECT_EQ(registry.RegCloseKey(key), ERROR_INVALID_HANDLE);
  // A key opened next gets a handle of its own; the stale one stays invalid.
  HKEY next = 0;
  ASSERT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Velmora", 0, KEY_READ, &next), ERROR_SUCCESS);
  EXPECT_NE(next, key);
  EXPECT_EQ(registry.RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(registry.RegCloseKey(next), ERROR_SUCCESS);
}

// Subkeys resolve relative to an open key, matching names in any case. A null subkey opens the
// same key again under a new handle, so three handles are counted. An empty path on a root returns
// the root itself, which closes without error and is never counted.
TEST_F(RegistryHandlesTest, SubKeysOpenBelowAnOpenKeyAndRootsNeedNoClosing) {
  HKEY software = 0, velmora = 0, again = 0, root = 0;
  ASSERT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &software), ERROR_SUCCESS);
  ASSERT_EQ(registry.RegOpenKeyExA(software, "velmora", 0, KEY_READ, &velmora), ERROR_SUCCESS);
  ASSERT_EQ(registry.RegOpenKeyExA(velmora, nullptr, 0, KEY_READ, &again), ERROR_SUCCESS);
  EXPECT_NE(again, velmora);
  DWORD size = 0;
  EXPECT_EQ(registry.RegQueryValueExA(again, "Number", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(registry.openHandleCount(), 3u);
  for (HKEY k : {again, velmora, software}) EXPECT_EQ(registry.RegCloseKey(k), ERROR_SUCCESS);

  ASSERT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &root), ERROR_SUCCESS);
  EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(registry.RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_EQ(registry.openHandleCount(), 0u);
}

// A null result pointer, a non-null reserved pointer, and a data buffer given without a size each
// return ERROR_INVALID_PARAMETER before any byte is written.
TEST_F(RegistryHandlesTest, MalformedCallsAreRefused) {
  HKEY key = 0;
  EXPECT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Velmora", 0, KEY_READ, &key), ERROR_SUCCESS);
  BYTE buffer[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
  DWORD reserved = 0, size = 4;
  // reserved must be null; a pointer is refused even when it points at 0.
  EXPECT_EQ(registry.RegQueryValueExA(key, "Number", &reserved, nullptr, buffer, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(registry.RegQueryValueExA(key, "Number", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(buffer[0], kUntouched);
  // Asking only whether a value exists needs neither buffer nor size.
  EXPECT_EQ(registry.RegQueryValueExA(key, "Number", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(registry.RegCloseKey(key), ERROR_SUCCESS);
}

// A store that reports whatever size it is told, as a faulty or hostile source might.
class ReportingStore : public MemoryStore {
 public:
  // The size valueInfo reports for every value, whatever that value holds, so the test sets the
  // size the registry sees apart from the stored data.
  DWORD reported = 0;
  // Ignores the key and value names: every value reports REG_BINARY with the size in reported.
  std::optional<ValueInfo> valueInfo(HKEY, std::string_view, std::string_view) override {
    return ValueInfo{REG_BINARY, reported};
  }
};

// A size query whose reported size is past kMaxValueSize gets ERROR_INVALID_DATA and leaves
// *dataSize as given, so no caller receives an over-bound size to allocate from. A size of exactly
// kMaxValueSize passes through.
TEST(RegistryValueSizes, ASizeBeyondTheBoundIsRefusedBeforeAnyoneSizesABufferFromIt) {
  auto store = std::make_shared<ReportingStore>();
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Large",
                  Value::binary(std::vector<BYTE>(Registry::kMaxValueSize + 1, 7)));
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Largest",
                  Value::binary(std::vector<BYTE>(Registry::kMaxValueSize, 7)));
  Registry registry{store};
  HKEY key = 0;
  ASSERT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Velmora", 0, KEY_READ, &key), ERROR_SUCCESS);

  struct Case {
    DWORD reported;
    LONG code;
    DWORD size;  // *dataSize afterwards
  };
  // At the bound, one past it, and the largest DWORD; only the first is accepted.
  const Case sizeQueries[] = {
      {Registry::kMaxValueSize, ERROR_SUCCESS, Registry::kMaxValueSize},
      {Registry::kMaxValueSize + 1, ERROR_INVALID_DATA, 0x5A5A},
      {0xFFFFFFFF, ERROR_INVALID_DATA, 0x5A5A},
  };
  for (const auto& c : sizeQueries) {
    store->reported = c.reported;
    // A marker value: on refusal it must come back unchanged.
    DWORD size = 0x5A5A;
    EXPECT_EQ(registry.RegQueryValueExA(key, "Large", nullptr, nullptr, nullptr, &size), c.code) << c.reported;
    EXPECT_EQ(size, c.size) << c.reported;
  }

  // Reading the data: a value past the bound is refused whatever buffer is offered.
  std::vector<BYTE> buffer(Registry::kMaxValueSize + 16, kUntouched);
  DWORD size = static_cast<DWORD>(buffer.size());
  // Large holds kMaxValueSize + 1 bytes. It is refused although the buffer has room, and reported
  // still holds 0xFFFFFFFF from the last case.
  EXPECT_EQ(registry.RegQueryValueExA(key, "Large", nullptr, nullptr, buffer.data(), &size), ERROR_INVALID_DATA);
  // Refusal leaves the offered size and the buffer as they were.
  EXPECT_EQ(size, buffer.size());
  EXPECT_EQ(buffer.front(), kUntouched);
  // With reported still past the bound, this read is expected to succeed, returning the
  // kMaxValueSize stored bytes of 7.
  EXPECT_EQ(registry.RegQueryValueExA(key, "Largest", nullptr, nullptr, buffer.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, Registry::kMaxValueSize);
  EXPECT_EQ(buffer.front(), 7);
  EXPECT_EQ(registry.RegCloseKey(key), ERROR_SUCCESS);
}

}  // namespace
}  // namespace velmora::registry
