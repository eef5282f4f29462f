#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace velmora::process {

// The tables a shared library holds for the dynamic linker (its symbols, their names and hashes, and
// its relocations) are read in full while the program starts and then only now and then, when a
// function is first called. They lie in the library's first read-only segment, which is never
// written, so its pages can be given back to the system after start-up and are read again from the
// file on their next use. Does so for the loaded libraries whose file names begin with one of these
// prefixes (as "libgtkmm-3.0.so"), and returns how many bytes it gave back. A library that the
// linker had to write into in place is left alone.
std::size_t releaseLinkingTables(const std::vector<std::string_view>& libraryPrefixes);

}  // namespace velmora::process
