#pragma once

#include <cstdint>
#include <string>

namespace velmora::html {

// What the view reports about one download. Downloads run beside the page: they are not
// navigations, so they raise no page events and leave the history as it was.
struct DownloadReport {
  enum class State { Started, Progressed, Finished, Failed };
  State state = State::Started;
  std::uint64_t id = 0;          // the same in every report of one download
  std::string name;              // the file's name in the download folder (made safe)
  std::int64_t receivedBytes = 0;
  std::int64_t totalBytes = 0;   // 0 while the server has not said
  std::string path;              // Finished: where the whole file now is
  std::string reason;            // Failed: why, for the user
};

// Where a search of the page's text stands: the match shown is `current` of `matches`; no match
// at all is 0 of 0.
struct FindResult {
  unsigned current = 0;
  unsigned matches = 0;
  bool operator==(const FindResult&) const = default;
};

}  // namespace velmora::html
