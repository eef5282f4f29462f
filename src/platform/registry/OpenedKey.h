#pragma once

#include "platform/registry/Registry.h"

namespace velmora::registry {

// A registry key opened through RegOpenKeyExA and closed with RegCloseKey on every way out of the
// scope that holds it, a failure thrown half-way included.
class OpenedKey {
 public:
  explicit OpenedKey(Registry& registry) : registry_(registry) {}
  ~OpenedKey() { close(); }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;

  // RegOpenKeyExA with options 0; its result. A key held before is closed first.
  LONG open(HKEY root, const char* subKey, DWORD access) {
    close();
    return registry_.RegOpenKeyExA(root, subKey, 0, access, &handle_);
  }
  // The open key, or 0 while none is open.
  HKEY handle() const { return handle_; }

 private:
  void close() {
    if (handle_ != 0) registry_.RegCloseKey(handle_);
    handle_ = 0;
  }

  Registry& registry_;
  HKEY handle_ = 0;
};

}  // namespace velmora::registry
