/*
 * Keeps keys in a map by root and folded path, each with its access and its values by folded name.
 * Adding a key or value creates every parent key first, so that a parent exists whenever a child
 * does; removing a key removes its whole subtree.
 */
#include "platform/registry/MemoryStore.h"

#include "platform/registry/KeyPath.h"

namespace velmora::registry {

void MemoryStore::addRoot(HKEY root) { ensureKey(root, ""); }

MemoryStore::Key& MemoryStore::ensureKey(HKEY root, const std::string& foldedPath) {
  roots_.insert(root);
  keys_.try_emplace(KeyId{root, ""});
  // Each backslash ends a parent path: for "a\b\c" this adds "a" and "a\b"; try_emplace leaves
  // existing parents and their access untouched.
  for (std::size_t at = foldedPath.find('\\'); at != std::string::npos; at = foldedPath.find('\\', at + 1))
    keys_.try_emplace(KeyId{root, foldedPath.substr(0, at)});
  // operator[] adds the key itself with full access when it is new; an existing key is returned as
  // it is.
  return keys_[KeyId{root, foldedPath}];
}

void MemoryStore::addKey(HKEY root, std::string_view path, DWORD access) {
  ensureKey(root, foldCase(path)).access = access;
}

void MemoryStore::setValue(HKEY root, std::string_view path, std::string_view name, Value value) {
  ensureKey(root, foldCase(path)).values[foldCase(name)] = std::move(value);
}

void MemoryStore::removeValue(HKEY root, std::string_view path, std::string_view name) {
  auto key = keys_.find(KeyId{root, foldCase(path)});
  if (key != keys_.end()) key->second.values.erase(foldCase(name));
}

void MemoryStore::removeKey(HKEY root, std::string_view path) {
  const std::string folded = foldCase(path);
  for (auto it = keys_.begin(); it != keys_.end();) {
    if (it->first.first == root && isSameOrBelow(it->first.second, folded))
      it = keys_.erase(it);
    else
      ++it;
  }
}

bool MemoryStore::hasRoot(HKEY root) const { return roots_.count(root) != 0; }

std::optional<DWORD> MemoryStore::keyAccess(HKEY root, std::string_view path) const {
  auto key = keys_.find(KeyId{root, foldCase(path)});
  if (key == keys_.end()) return std::nullopt;
  return key->second.access;
}

std::optional<Value> MemoryStore::value(HKEY root, std::string_view path, std::string_view name) {
  auto key = keys_.find(KeyId{root, foldCase(path)});
  if (key == keys_.end()) return std::nullopt;
  auto v = key->second.values.find(foldCase(name));
  if (v == key->second.values.end()) return std::nullopt;
  return v->second;
}

}  // namespace velmora::registry
