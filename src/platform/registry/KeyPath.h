#pragma once

#include <string>
#include <string_view>

namespace velmora::registry {

// Key and value names compare without regard to letter case. Names are ANSI texts; only the ASCII
// letters have a case here.
std::string foldCase(std::string_view name);

// The path of a sub-key below a key: "" below "A" is "A", "B\C" below "A" is "A\B\C".
std::string joinPath(std::string_view parent, std::string_view sub);

// Whether `path` is `ancestor` itself or lies below it. Both are folded already.
bool isSameOrBelow(std::string_view path, std::string_view ancestor);

}  // namespace velmora::registry
