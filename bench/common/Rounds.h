#pragma once

#include <glib.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace velmora::bench {

// How long the work takes, in microseconds of the monotonic clock.
inline double microsecondsOf(const std::function<void()>& work) {
  const gint64 start = g_get_monotonic_time();
  work();
  return static_cast<double>(g_get_monotonic_time() - start);
}

// A new folder in the system's temporary folder, on the same disk as a user's data would be; the
// caller removes it. Ends the program when none can be made.
inline std::filesystem::path temporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::exit(1);
  return pattern;
}

}  // namespace velmora::bench
