/*
 * Builds registry values from text, numbers or raw bytes, and reports their size as a DWORD.
 */
#include "platform/registry/Value.h"

namespace velmora::registry {

Value Value::text(std::string_view s, DWORD type, bool withNul) {
  Value v{type, std::vector<BYTE>(s.begin(), s.end())};
  if (withNul) v.data.push_back(0);
  return v;
}

Value Value::dword(DWORD number) {
  // Low byte first: 0x12345678 is stored as 78 56 34 12.
  return Value{REG_DWORD,
               {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                static_cast<BYTE>(number >> 24)}};
}

Value Value::binary(std::vector<BYTE> bytes) { return Value{REG_BINARY, std::move(bytes)}; }

DWORD Value::size() const {
  // Data of 4 GiB or more reports 0xFFFFFFFF, which Registry refuses as larger than kMaxValueSize.
  constexpr std::size_t kLargest = static_cast<DWORD>(-1);
  return static_cast<DWORD>(data.size() < kLargest ? data.size() : kLargest);
}

}  // namespace velmora::registry
