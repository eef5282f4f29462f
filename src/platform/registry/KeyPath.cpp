/*
 * Folds ASCII letters to lower case and joins and compares backslash-separated key paths, for the
 * stores that keep keys by folded path.
 */
#include "platform/registry/KeyPath.h"

namespace velmora::registry {

std::string foldCase(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string joinPath(std::string_view parent, std::string_view sub) {
  if (parent.empty()) return std::string(sub);
  if (sub.empty()) return std::string(parent);
  std::string out(parent);
  out.push_back('\\');
  out.append(sub);
  return out;
}

bool isSameOrBelow(std::string_view path, std::string_view ancestor) {
  if (ancestor.empty()) return true;
  if (path.size() < ancestor.size() || path.substr(0, ancestor.size()) != ancestor) return false;
  // The check on the next character keeps "ab" from counting as below "a": "a\b" passes, "ab" does
  // not.
  return path.size() == ancestor.size() || path[ancestor.size()] == '\\';
}

}  // namespace velmora::registry
