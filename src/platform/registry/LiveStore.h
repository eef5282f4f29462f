#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/registry/KeySource.h"
#include "platform/registry/Store.h"

namespace velmora::registry {

// The store of this machine: a set of roots and, below them, keys whose values come from sources
// that read the running system. The keys on the way down to a source exist and can be opened for
// reading. A further key is one more addSource call in standard(); the registry functions do not
// change for it.
class LiveStore : public Store {
 public:
  void addRoot(HKEY root);
  void addSource(HKEY root, std::string_view path, std::shared_ptr<KeySource> source);

  // HKEY_DYN_DATA\PerfStats\StatData from the network statistics of the system whose /proc and
  // /sys are at the given places; HKEY_LOCAL_MACHINE with the two keys that name the system
  // information tool (SystemInfoProgram, SystemInfoFolder).
  static std::shared_ptr<LiveStore> standard(const std::filesystem::path& procRoot = "/proc",
                                             const std::filesystem::path& sysRoot = "/sys");

  bool hasRoot(HKEY root) const override;
  std::optional<DWORD> keyAccess(HKEY root, std::string_view path) const override;
  std::optional<ValueInfo> valueInfo(HKEY root, std::string_view path, std::string_view name) override;
  std::optional<Value> value(HKEY root, std::string_view path, std::string_view name) override;

 private:
  KeySource* sourceAt(HKEY root, std::string_view path) const;

  std::set<HKEY> roots_;
  std::map<std::pair<HKEY, std::string>, std::shared_ptr<KeySource>> sources_;  // by folded path
};

}  // namespace velmora::registry
