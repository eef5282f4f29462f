#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/registry/Store.h"

namespace velmora::registry {

// A store with fixed contents, filled by whoever makes it (tests do). A root exists once it has
// been added or holds a key; each key grants the access it was given, so that a key a user may read
// but not fully open can be set up.
class MemoryStore : public Store {
 public:
  void addRoot(HKEY root);
  // Adds the key, or changes the access it grants if it exists. Missing parents are added with full
  // access.
  void addKey(HKEY root, std::string_view path, DWORD access = KEY_ALL_ACCESS);
  // Stores a value, adding its key with full access if needed.
  void setValue(HKEY root, std::string_view path, std::string_view name, Value value);
  void removeValue(HKEY root, std::string_view path, std::string_view name);
  void removeKey(HKEY root, std::string_view path);  // with everything below it

  bool hasRoot(HKEY root) const override;
  std::optional<DWORD> keyAccess(HKEY root, std::string_view path) const override;
  std::optional<Value> value(HKEY root, std::string_view path, std::string_view name) override;

 private:
  struct Key {
    DWORD access = KEY_ALL_ACCESS;
    std::map<std::string, Value> values;  // by folded name
  };
  using KeyId = std::pair<HKEY, std::string>;  // root and folded path
  Key& ensureKey(HKEY root, const std::string& foldedPath);

  std::set<HKEY> roots_;
  std::map<KeyId, Key> keys_;
};

}  // namespace velmora::registry
