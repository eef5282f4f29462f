#pragma once

#include <string>

namespace velmora::html {

// The host of an address as GLib reads it; empty for an address without one or one it cannot read.
std::string hostOf(const std::string& uri);

}  // namespace velmora::html
