#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Types.h"

namespace velmora::registry {

// One registry value: its type and its bytes exactly as stored. A text may be stored with or
// without its terminating NUL; readers see the bytes as they are.
struct Value {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;

  // A text value; withNul adds the terminating NUL that Windows programs usually store.
  static Value text(std::string_view s, DWORD type = REG_SZ, bool withNul = true);
  // A 32-bit number, little-endian.
  static Value dword(DWORD number);
  static Value binary(std::vector<BYTE> bytes);

  // The size of the data, or the largest DWORD for data that does not fit into one.
  DWORD size() const;

  bool operator==(const Value&) const = default;
};

// What a size query learns about a value without reading it.
struct ValueInfo {
  DWORD type = REG_NONE;
  DWORD size = 0;
};

}  // namespace velmora::registry
