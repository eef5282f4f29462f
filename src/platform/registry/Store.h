#pragma once

#include <optional>
#include <string_view>

#include "platform/registry/Types.h"
#include "platform/registry/Value.h"

namespace velmora::registry {

// What stands behind the registry functions. Paths are below a root, separated by backslashes,
// without a leading or trailing one ("" is the root itself); key and value names compare without
// regard to letter case, as on Windows. Live stores may make values when they are asked for, so
// the queries are not const.
class Store {
 public:
  virtual ~Store() = default;

  // Whether the predefined root exists on this system at all.
  virtual bool hasRoot(HKEY root) const = 0;
  // The access rights the key grants, or nothing when there is no such key.
  virtual std::optional<DWORD> keyAccess(HKEY root, std::string_view path) const = 0;
  // The value's type and size. Stores that can answer without reading the data override this.
  virtual std::optional<ValueInfo> valueInfo(HKEY root, std::string_view path, std::string_view name) {
    auto v = value(root, path, name);
    if (!v) return std::nullopt;
    return ValueInfo{v->type, v->size()};
  }
  virtual std::optional<Value> value(HKEY root, std::string_view path, std::string_view name) = 0;
};

}  // namespace velmora::registry
