/*
 * Implements the registry functions over a Store. RegOpenKeyExA resolves a parent handle or
 * predefined root, checks the requested rights against what the store grants and records a new
 * handle in handles_. RegQueryValueExA resolves the handle again and reads through the store,
 * either the type and size alone or the bytes too. Predefined roots never enter handles_: each
 * call rebuilds their entry in a caller's scratch OpenKey, so they need no opening, and closing
 * them does nothing.
 */
#include "platform/registry/Registry.h"

#include <algorithm>

#include "platform/registry/KeyPath.h"
#include "platform/registry/LiveStore.h"

namespace velmora::registry {

namespace {

// The seven roots occupy 0x80000000 to 0x80000006, and newHandle keeps opened handles below that
// range, so the two never collide.
bool isPredefined(HKEY key) { return key >= HKEY_CLASSES_ROOT && key <= HKEY_DYN_DATA; }

// The rights a request asks for, with the generic rights mapped onto key rights and the flags that
// only choose a registry view taken out.
DWORD wantedRights(DWORD samDesired, DWORD granted) {
  // Example: GENERIC_READ | KEY_WOW64_64KEY strips to 0, then gains KEY_READ, giving 0x20019.
  // MAXIMUM_ALLOWED adds every granted right, so it never causes a denial by itself.
  DWORD wanted = samDesired & ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY | MAXIMUM_ALLOWED | GENERIC_READ |
                                GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if (samDesired & GENERIC_READ) wanted |= KEY_READ;
  if (samDesired & GENERIC_WRITE) wanted |= KEY_WRITE;
  if (samDesired & GENERIC_EXECUTE) wanted |= KEY_EXECUTE;
  if (samDesired & GENERIC_ALL) wanted |= KEY_ALL_ACCESS;
  if (samDesired & MAXIMUM_ALLOWED) wanted |= granted;
  return wanted;
}

}  // namespace

Registry::Registry(std::shared_ptr<Store> store) : store_(std::move(store)) {}

std::unique_ptr<Registry> Registry::live() { return std::make_unique<Registry>(LiveStore::standard()); }

// For a root, rootScratch is overwritten and its address returned, so the result lives only as
// long as the caller's scratch; a root key the store does not report gets access 0.
const Registry::OpenKey* Registry::resolve(HKEY key, OpenKey& rootScratch) const {
  if (isPredefined(key)) {
    if (!store_->hasRoot(key)) return nullptr;
    rootScratch = OpenKey{key, "", store_->keyAccess(key, "").value_or(0)};
    return &rootScratch;
  }
  auto it = handles_.find(key);
  return it == handles_.end() ? nullptr : &it->second;
}

HKEY Registry::newHandle() {
  // Handles are small multiples of four that are not reused soon, so that a handle used after it
  // was closed meets "invalid handle" rather than another key.
  do {
    // Starting from 0, the first handle is 0x100, then 0x104 and so on; reaching the predefined
    // range wraps back to 0x100, and handles still open are skipped.
    next_ += 4;
    if (next_ < 0x100 || next_ >= HKEY_CLASSES_ROOT) next_ = 0x100;
  } while (handles_.count(next_) != 0);
  return next_;
}

LONG Registry::RegOpenKeyExA(HKEY key, const char* subKey, DWORD /*options*/, DWORD samDesired, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = 0;
  OpenKey scratch;
  const OpenKey* parent = resolve(key, scratch);
  if (parent == nullptr) return ERROR_INVALID_HANDLE;
  const std::string sub = subKey ? subKey : "";
  // A root asked for with no sub-key comes back unchanged, with no new entry to close.
  if (sub.empty() && isPredefined(key)) {
    *result = key;
    return ERROR_SUCCESS;
  }
  const std::string path = joinPath(parent->path, sub);
  const auto granted = store_->keyAccess(parent->root, path);
  if (!granted) return ERROR_FILE_NOT_FOUND;
  const DWORD wanted = wantedRights(samDesired, *granted);
  if ((wanted & ~*granted) != 0 || ((samDesired & MAXIMUM_ALLOWED) && *granted == 0)) return ERROR_ACCESS_DENIED;
  const HKEY handle = newHandle();
  handles_.emplace(handle, OpenKey{parent->root, path, wanted});
  *result = handle;
  return ERROR_SUCCESS;
}

LONG Registry::RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                                DWORD* dataSize) {
  OpenKey scratch;
  const OpenKey* open = resolve(key, scratch);
  if (open == nullptr) return ERROR_INVALID_HANDLE;
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) return ERROR_INVALID_PARAMETER;
  // Rights were fixed when the handle was opened, so a handle without KEY_QUERY_VALUE cannot read
  // even where the store would allow it.
  if ((open->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  const std::string name = valueName ? valueName : "";

  if (data == nullptr) {
    const auto info = store_->valueInfo(open->root, open->path, name);
    if (!info) return ERROR_FILE_NOT_FOUND;
    if (info->size > kMaxValueSize) return ERROR_INVALID_DATA;
    if (type) *type = info->type;
    if (dataSize) *dataSize = info->size;
    return ERROR_SUCCESS;
  }

  const auto value = store_->value(open->root, open->path, name);
  if (!value) return ERROR_FILE_NOT_FOUND;
  const DWORD size = value->size();
  if (size > kMaxValueSize) return ERROR_INVALID_DATA;
  if (type) *type = value->type;
  // dataSize is not null here, because a buffer without a size was refused above. The type is
  // already written even when the buffer proves too small.
  if (*dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  std::copy(value->data.begin(), value->data.end(), data);
  *dataSize = size;
  return ERROR_SUCCESS;
}

LONG Registry::RegCloseKey(HKEY key) {
  if (isPredefined(key)) return ERROR_SUCCESS;
  return handles_.erase(key) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace velmora::registry
