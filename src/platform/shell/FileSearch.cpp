/*
 * Finds a visible regular file in a folder, first by its exact name and then by scanning the
 * folder for a name that differs only in the case of ASCII letters.
 */
#include "platform/shell/FileSearch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace velmora::shell {

namespace fs = std::filesystem;

namespace {

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  // Folds only A–Z, so "Read.ME" matches "read.me", but "Ä" and "ä" must match byte for byte.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool isNormalFile(const fs::path& p) {
  std::error_code ec;
  // A hidden file is refused even when its name is asked for exactly.
  if (p.filename().string().starts_with('.')) return false;  // hidden
  return fs::is_regular_file(p, ec);
}

}  // namespace

std::optional<std::string> findNormalFile(const std::string& folder, const std::string& name) {
  // A name with a slash is refused, so the search never leaves the folder.
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const fs::path dir(folder);
  // The exact name is tried first, so it wins over a case variant.
  if (isNormalFile(dir / name)) return (dir / name).string();
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  // An error while listing ends the scan quietly; among several case variants, the first one the
  // folder lists wins.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (sameIgnoringAsciiCase(entry, name) && isNormalFile(it->path())) return it->path().string();
  }
  return std::nullopt;
}

}  // namespace velmora::shell
