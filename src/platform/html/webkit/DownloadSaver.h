#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/html/HtmlView.h"

struct _WebKitDownload;

namespace velmora::html {

// Saves one WebKit download into the user's download folder (the XDG download folder, else
// ~/Downloads, made when missing) without asking: under the server's suggested name made safe,
// written under a hidden temporary name and renamed when complete, never over an existing file
// ("name (1).ext" and so on), and removed when the download fails or is cancelled. It reports each
// step through `report`, and deletes itself once the download has ended.
class DownloadSaver {
 public:
  using Reporter = std::function<void(const DownloadReport&)>;

  // Takes charge of the download; `report` is called from WebKit's signals until detach().
  static DownloadSaver* start(_WebKitDownload* download, std::uint64_t id, Reporter report);

  // Stops reporting (the view is going away) and cancels the download; its files are still removed.
  void detach();

 private:
  struct Signals;
  DownloadSaver(_WebKitDownload* download, std::uint64_t id, Reporter report);
  ~DownloadSaver();

  bool decideDestination(const std::string& suggested);
  void receivedData();
  void failed(const std::string& reason, bool cancelled);
  void finished();
  void emit(DownloadReport::State state);
  void end();

  _WebKitDownload* download_;
  Reporter report_;
  DownloadReport current_;
  std::string temporary_;  // the file WebKit writes to, in the download folder
  std::string folder_;
  bool failed_ = false;
  int lastStep_ = -1;  // progress is reported once per percent, or per MiB when the size is unknown
};

}  // namespace velmora::html
