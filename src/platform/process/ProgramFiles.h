#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace velmora::process {

// A file or folder the program brings along: beside the running program (the build tree), else
// where its installation puts such parts, under the prefix's libexec/velmora. The first place
// where `usable` holds; when neither does, the place beside the program.
std::filesystem::path programFile(std::string_view name, const std::function<bool(const std::filesystem::path&)>& usable);

}  // namespace velmora::process
