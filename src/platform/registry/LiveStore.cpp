/*
 * Maps a root and a folded key path to the source that answers for that key, and answers the
 * store's queries from it. Sources are looked up by exact folded path; keys above a source, and
 * each root's top key, are reported as existing for reading only, while other paths do not exist.
 * Value and info queries go only to the source at that exact path, with the value name folded
 * before the source sees it.
 */
#include "platform/registry/LiveStore.h"

#include "platform/registry/DialUpStatData.h"
#include "platform/registry/KeyPath.h"
#include "platform/registry/NetworkChanges.h"
#include "platform/registry/NetworkCounters.h"
#include "platform/registry/SystemInfoFolder.h"
#include "platform/registry/SystemInfoProgram.h"

namespace velmora::registry {

void LiveStore::addRoot(HKEY root) { roots_.insert(root); }

void LiveStore::addSource(HKEY root, std::string_view path, std::shared_ptr<KeySource> source) {
  roots_.insert(root);
  // A second source at the same folded path replaces the first, so "A\B" and "a\b" name one key.
  sources_[{root, foldCase(path)}] = std::move(source);
}

std::shared_ptr<LiveStore> LiveStore::standard(const std::filesystem::path& procRoot,
                                               const std::filesystem::path& sysRoot) {
  auto store = std::make_shared<LiveStore>();
  store->addRoot(HKEY_LOCAL_MACHINE);
  store->addSource(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                   std::make_shared<SystemInfoProgram>(SystemInfoProgram::wellKnownPrograms(),
                                                       &SystemInfoProgram::processSearchPath));
  store->addSource(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location",
                   std::make_shared<SystemInfoFolder>(SystemInfoFolder::wellKnownFolders()));
  store->addSource(HKEY_DYN_DATA, "PerfStats\\StatData",
                   std::make_shared<DialUpStatData>(std::make_shared<NetworkCounters>(
                       procRoot, sysRoot, std::chrono::seconds(1), std::chrono::steady_clock::now,
                       // The kernel's notices are about its own /proc and /sys, not about copies.
                       procRoot == "/proc" && sysRoot == "/sys" ? KernelNetworkChanges::listen() : nullptr)));
  return store;
}

bool LiveStore::hasRoot(HKEY root) const { return roots_.count(root) != 0; }

KeySource* LiveStore::sourceAt(HKEY root, std::string_view path) const {
  auto it = sources_.find({root, foldCase(path)});
  return it == sources_.end() ? nullptr : it->second.get();
}

std::optional<DWORD> LiveStore::keyAccess(HKEY root, std::string_view path) const {
  if (!hasRoot(root)) return std::nullopt;
  if (KeySource* source = sourceAt(root, path)) return source->access();
  const std::string folded = foldCase(path);
  // A key with no source of its own exists when some source lies at or below it: with a source at
  // "perfstats\statdata", "perfstats" opens for reading.
  for (const auto& [id, source] : sources_)
    if (id.first == root && isSameOrBelow(id.second, folded)) return KEY_READ;
  // The root's own key exists once the root is there, even with no source below it.
  if (folded.empty()) return KEY_READ;
  return std::nullopt;
}

std::optional<ValueInfo> LiveStore::valueInfo(HKEY root, std::string_view path, std::string_view name) {
  KeySource* source = sourceAt(root, path);
  if (source == nullptr) return std::nullopt;
  return source->info(foldCase(name));
}

std::optional<Value> LiveStore::value(HKEY root, std::string_view path, std::string_view name) {
  KeySource* source = sourceAt(root, path);
  if (source == nullptr) return std::nullopt;
  return source->value(foldCase(name));
}

}  // namespace velmora::registry
