#pragma once

#include <optional>
#include <string_view>

#include "platform/registry/Types.h"
#include "platform/registry/Value.h"

namespace velmora::registry {

// One key of the live store whose values come from the running system. A source is asked at each
// query, so what it returns is current.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual DWORD access() const = 0;
  // The value's type and size; sources that can tell without reading the data override this.
  virtual std::optional<ValueInfo> info(std::string_view name) {
    auto v = value(name);
    if (!v) return std::nullopt;
    return ValueInfo{v->type, v->size()};
  }
  // `name` is folded to lower case by the store.
  virtual std::optional<Value> value(std::string_view name) = 0;
};

}  // namespace velmora::registry
