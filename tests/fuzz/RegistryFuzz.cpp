// Fuzzes the registry functions with sequences of calls. Real: the registry functions over the
// in-memory store with a fixed set of keys and values (the same kinds the unit tests use). Input: one
// call per line, as text:
//   o <handle> <rights in hex> <sub-key>   RegOpenKeyExA
//   q <handle> <buffer size or -> <name>   RegQueryValueExA ("-": size query without a buffer)
//   r <handle> <name>                      RegQueryValueExA with a reserved pointer that is not null
//   c <handle>                             RegCloseKey
// <handle> 0 to 6 is a predefined root; a larger one picks one of the handles opened so far (closed
// ones included), or an invalid handle when there are none.
//
// Invariants: only the documented return codes; a failed open leaves 0 in the result; a new handle
// is not one already open; a query never writes past the buffer's size or past the data's size, and
// leaves the buffer untouched when it is too small; the count of open handles follows the opens and
// closes; unknown handles give "invalid handle".

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/registry/MemoryStore.h"
#include "platform/registry/Registry.h"

namespace {

using namespace velmora::registry;

constexpr std::size_t kMaxBuffer = 4096;
constexpr std::size_t kCanary = 16;
constexpr BYTE kUntouched = 0xA5;

std::shared_ptr<MemoryStore> fixture() {
  auto store = std::make_shared<MemoryStore>();
  store->addRoot(HKEY_CURRENT_USER);
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Text", Value::text("abc"));
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Bare", Value::text("xyz", REG_SZ, false));
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Expand", Value::text("%TEMP%", REG_EXPAND_SZ));
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Number", Value::dword(0x12345678));
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Empty", Value::binary({}));
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "Large", Value::binary(std::vector<BYTE>(600, 7)));
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\Velmora", "", Value::text("default"));
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\ReadOnly", "Text", Value::text("r"));
  store->addKey(HKEY_LOCAL_MACHINE, "Software\\ReadOnly", KEY_READ);
  store->setValue(HKEY_LOCAL_MACHINE, "Software\\ListOnly", "Text", Value::text("l"));
  store->addKey(HKEY_LOCAL_MACHINE, "Software\\ListOnly", KEY_ENUMERATE_SUB_KEYS);
  store->setValue(HKEY_DYN_DATA, "PerfStats\\StatData", "Dial-Up Adapter\\BytesRecvd", Value::binary({1, 2, 3, 4}));
  return store;
}

// The next space-separated word of a line; the last one takes the rest of the line.
std::string_view word(std::string_view& line, bool rest = false) {
  const std::size_t space = rest ? std::string_view::npos : line.find(' ');
  const std::string_view w = line.substr(0, space);
  line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
  return w;
}

// What a C caller passes: the text up to its first NUL.
std::string cString(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

unsigned long number(std::string_view text, int base) {
  return std::strtoul(cString(text.substr(0, 16)).c_str(), nullptr, base);
}

struct Session {
  Registry registry{fixture()};
  std::vector<HKEY> everOpened;
  std::set<HKEY> open;

  HKEY handle(std::string_view text) const {
    const unsigned long n = number(text, 10);
    if (n <= HKEY_DYN_DATA - HKEY_CLASSES_ROOT) return HKEY_CLASSES_ROOT + static_cast<HKEY>(n);
    if (everOpened.empty()) return static_cast<HKEY>(n);
    return everOpened[n % everOpened.size()];
  }
  bool predefined(HKEY key) const { return key >= HKEY_CLASSES_ROOT && key <= HKEY_DYN_DATA; }
  bool known(HKEY key) const {
    return open.count(key) != 0 || key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_DYN_DATA;
  }

  void openKey(std::string_view args) {
    const HKEY parent = handle(word(args));
    const auto rights = static_cast<DWORD>(number(word(args), 16));
    const std::string sub = cString(word(args, true));
    HKEY result = 0xDEADBEEF;
    const LONG rc = registry.RegOpenKeyExA(parent, sub.c_str(), 0, rights, &result);
    if (!known(parent)) FUZZ_CHECK(rc == ERROR_INVALID_HANDLE, "an unknown handle is invalid");
    if (rc != ERROR_SUCCESS) {
      FUZZ_CHECK(rc == ERROR_FILE_NOT_FOUND || rc == ERROR_ACCESS_DENIED || rc == ERROR_INVALID_HANDLE,
                 "documented open codes");
      FUZZ_CHECK(result == 0, "a failed open leaves 0");
      return;
    }
    if (predefined(result)) {
      FUZZ_CHECK(sub.empty() && result == parent, "a root comes back only for an empty sub-key");
      return;
    }
    FUZZ_CHECK(open.insert(result).second, "a new handle is not one already open");
    everOpened.push_back(result);
  }

  void query(std::string_view args, bool reserved) {
    const HKEY key = handle(word(args));
    const std::string_view sizeText = reserved ? "-" : word(args);
    const std::string name = cString(word(args, true));
    DWORD type = 0xFFFFFFFF;
    DWORD reservedWord = 0;
    if (sizeText == "-") {
      DWORD size = 0xFFFFFFFF;
      const LONG rc = registry.RegQueryValueExA(key, name.c_str(), reserved ? &reservedWord : nullptr, &type,
                                                nullptr, &size);
      FUZZ_CHECK(rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_ACCESS_DENIED ||
                     rc == ERROR_INVALID_HANDLE || rc == ERROR_INVALID_PARAMETER,
                 "documented size query codes");
      if (!known(key)) FUZZ_CHECK(rc == ERROR_INVALID_HANDLE, "an unknown handle is invalid");
      if (reserved && known(key)) FUZZ_CHECK(rc == ERROR_INVALID_PARAMETER, "reserved must be null");
      if (rc == ERROR_SUCCESS) FUZZ_CHECK(size <= kMaxBuffer, "the size of a stored value");
      return;
    }
    const DWORD given = static_cast<DWORD>(std::min<unsigned long>(number(sizeText, 10), kMaxBuffer));
    std::vector<BYTE> buffer(given + kCanary, kUntouched);
    DWORD size = given;
    const LONG rc = registry.RegQueryValueExA(key, name.c_str(), nullptr, &type, buffer.data(), &size);
    FUZZ_CHECK(rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_ACCESS_DENIED ||
                   rc == ERROR_INVALID_HANDLE || rc == ERROR_MORE_DATA,
               "documented query codes");
    if (!known(key)) FUZZ_CHECK(rc == ERROR_INVALID_HANDLE, "an unknown handle is invalid");
    const auto untouchedFrom = [&](std::size_t from) {
      return std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(from), buffer.end(),
                         [](BYTE b) { return b == kUntouched; });
    };
    if (rc == ERROR_SUCCESS) {
      FUZZ_CHECK(size <= given, "the data fits the buffer");
      FUZZ_CHECK(untouchedFrom(size), "nothing is written past the data");
    } else if (rc == ERROR_MORE_DATA) {
      FUZZ_CHECK(size > given, "too small means smaller than the data");
      FUZZ_CHECK(untouchedFrom(0), "a buffer too small is left untouched");
    } else {
      FUZZ_CHECK(untouchedFrom(0), "a failed query writes nothing");
    }
  }

  void close(std::string_view args) {
    const HKEY key = handle(word(args));
    const LONG rc = registry.RegCloseKey(key);
    const bool wasOpen = open.erase(key) != 0;
    FUZZ_CHECK(rc == (wasOpen || predefined(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE), "close codes");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session session;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const std::string_view op = word(line);
    if (op == "o") session.openKey(line);
    if (op == "q") session.query(line, false);
    if (op == "r") session.query(line, true);
    if (op == "c") session.close(line);
    FUZZ_CHECK(session.registry.openHandleCount() == session.open.size(), "open handles are counted");
  }
  return 0;
}
