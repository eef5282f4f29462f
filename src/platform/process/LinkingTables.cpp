#include "platform/process/LinkingTables.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace velmora::process {

namespace {

struct Search {
  const std::vector<std::string_view>* prefixes;
  std::uintptr_t pageSize;
  std::size_t released = 0;
};

bool isWanted(const char* path, const std::vector<std::string_view>& prefixes) {
  if (!path || !*path) return false;  // the program itself
  const std::string_view name = std::string_view(path).substr(std::string_view(path).rfind('/') + 1);
  for (std::string_view prefix : prefixes)
    if (name.starts_with(prefix)) return true;
  return false;
}

// Relocations into read-only segments make the linker write there: such a library keeps its pages.
bool writesIntoReadOnlySegments(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    if (info.dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
    for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
         d->d_tag != DT_NULL; ++d)
      if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return true;
  }
  return false;
}

int releaseOne(dl_phdr_info* info, std::size_t, void* data) {
  auto& search = *static_cast<Search*>(data);
  if (!isWanted(info->dlpi_name, *search.prefixes) || writesIntoReadOnlySegments(*info)) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    // The first loaded segment holds the tables; it is read-only and wholly from the file.
    if (segment.p_flags != PF_R || segment.p_filesz != segment.p_memsz) break;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    // Whole pages only: a page shared with the next segment stays.
    const std::uintptr_t first = start & ~(search.pageSize - 1);
    const std::uintptr_t end = (start + segment.p_memsz) & ~(search.pageSize - 1);
    if (end > first && madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED) == 0)
      search.released += end - first;
    break;
  }
  return 0;
}

}  // namespace

std::size_t releaseLinkingTables(const std::vector<std::string_view>& libraryPrefixes) {
  Search search{&libraryPrefixes, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE))};
  dl_iterate_phdr(releaseOne, &search);
  return search.released;
}

}  // namespace velmora::process
