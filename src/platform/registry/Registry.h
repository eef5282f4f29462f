#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "platform/registry/Store.h"
#include "platform/registry/Types.h"

namespace velmora::registry {

// The three registry functions, with the return codes, access checks and size rules of the Windows
// ones, over a pluggable store. One object holds the store and the handles opened through it; it is
// passed to whoever reads the registry instead of being a global.
class Registry {
 public:
  // The largest value handed out, the classic registry's limit for one value. A store that holds
  // or reports more is refused, so no caller ever sizes a buffer from such a size.
  static constexpr DWORD kMaxValueSize = 1024 * 1024;

  explicit Registry(std::shared_ptr<Store> store);
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // The registry of this machine: HKEY_DYN_DATA holds the live network statistics.
  static std::unique_ptr<Registry> live();

  // Opens `subKey` below an open key or a predefined root. An empty or null sub-key gives the root
  // itself back, or a new handle to an opened key. 0, 2 (no such key), 5 (the key does not grant
  // every right asked for), 6 (not an open handle, or a root this system lacks), 87 (no result).
  // On failure *result is 0.
  LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, DWORD samDesired, HKEY* result);

  // Queries a value of an open key (a null or empty name is the key's default value). *type gets
  // the value's type when `type` is given. Without a data buffer, *dataSize gets the value's size.
  // With one, *dataSize is the buffer's size on entry and the data's size on return; a buffer too
  // small gives 234 and is left untouched. Bytes past the data's size are never written.
  // 0, 2 (no such value), 5 (the handle was opened without query rights), 6 (not an open handle),
  // 13 (the store holds or reports a value larger than kMaxValueSize; nothing is returned),
  // 87 (reserved not null, or a buffer without a size), 234 (the buffer is too small).
  LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                        DWORD* dataSize);

  // Closes an opened key; closing a predefined root does nothing. 0, or 6 for anything else.
  LONG RegCloseKey(HKEY key);

  Store& store() const { return *store_; }
  // Keys opened and not yet closed.
  std::size_t openHandleCount() const { return handles_.size(); }

 private:
  struct OpenKey {
    HKEY root;
    std::string path;  // as given, below the root
    DWORD access;      // the rights granted to this handle
  };
  // The root and path behind a handle, with the rights it holds; nothing for an unknown handle.
  const OpenKey* resolve(HKEY key, OpenKey& rootScratch) const;
  HKEY newHandle();

  std::shared_ptr<Store> store_;
  std::map<HKEY, OpenKey> handles_;
  HKEY next_ = 0;
};

}  // namespace velmora::registry
