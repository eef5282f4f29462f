#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::html {

// The socket files a D-Bus address names: the path of each of its unix:path= entries, unescaped, in
// order. Entries of other kinds (an abstract socket, TCP) name no file; an entry whose value is
// not validly escaped names none either, as no connection can be made from it.
std::vector<std::string> socketFilesOf(std::string_view address);

}  // namespace velmora::html
