/*
 * Saves one WebKit download into the user's download folder and then deletes itself. The
 * constructor hooks the download's four signals to the private methods through Signals.
 * decideDestination reserves a hidden temporary file and points WebKit at it, and receivedData
 * reports progress. finished checks the byte count, renames the file to a free name and reports
 * the outcome before end() deletes the saver. Every error path goes through failed(), which acts
 * once, records the reason and removes the temporary file; current_ holds the state that each
 * report carries.
 */
#include "platform/html/webkit/DownloadSaver.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstring>

#include "platform/html/DownloadNames.h"
#include "platform/log/Log.h"

namespace velmora::html {

namespace {

// Numbers 0 to 9999 are tried, so up to 10000 names, before the rename gives up.
constexpr int kMaxNumbering = 9999;
constexpr std::size_t kMaxReasonBytes = 300;

std::string userDownloadFolder() {
  if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return xdg;
  gchar* fallback = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
  std::string folder = fallback;
  g_free(fallback);
  return folder;
}

std::string inFolder(const std::string& folder, const std::string& name) {
  gchar* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
  std::string joined = path;
  g_free(path);
  return joined;
}

// Gives the whole file its final name: the first of "name", "name (1)", ... that is free. The
// rename itself refuses to replace a file, so one that appears meanwhile is never overwritten.
std::string renameToFreeName(const std::string& from, const std::string& folder, const std::string& name) {
  for (int n = 0; n <= kMaxNumbering; ++n) {
    const std::string to = inFolder(folder, numberedName(name, n));
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
    if (errno == EEXIST) continue;
    // Any other error ends the search with an empty result, with errno still telling why.
    if (errno != EINVAL && errno != ENOSYS) return {};
    // A file system without no-replace renames: a hard link fails the same way on a taken name.
    if (link(from.c_str(), to.c_str()) == 0) {
      g_unlink(from.c_str());
      return to;
    }
    if (errno != EEXIST) return {};
  }
  // Every name is taken: errno is set so that the caller's message reads as a name conflict.
  errno = EEXIST;
  return {};
}

}  // namespace

struct DownloadSaver::Signals {
  static gboolean decideDestination(WebKitDownload*, gchar* suggested, gpointer data) {
    return static_cast<DownloadSaver*>(data)->decideDestination(suggested ? suggested : "");
  }
  static void receivedData(WebKitDownload*, guint64, gpointer data) {
    static_cast<DownloadSaver*>(data)->receivedData();
  }
  static void failed(WebKitDownload*, GError* error, gpointer data) {
    // A cancel by the user is told apart so that failed() stores its own text in place of WebKit's
    // message.
    const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    static_cast<DownloadSaver*>(data)->failed(error ? error->message : "", cancelled);
  }
  static void finished(WebKitDownload*, gpointer data) { static_cast<DownloadSaver*>(data)->finished(); }
};

// No one owns the saver: it deletes itself in end() once the download finishes.
DownloadSaver* DownloadSaver::start(_WebKitDownload* download, std::uint64_t id, Reporter report) {
  return new DownloadSaver(download, id, std::move(report));
}

DownloadSaver::DownloadSaver(_WebKitDownload* download, std::uint64_t id, Reporter report)
    : download_(WEBKIT_DOWNLOAD(g_object_ref(download))), report_(std::move(report)) {
  current_.id = id;
  g_signal_connect(download_, "decide-destination", G_CALLBACK(Signals::decideDestination), this);
  g_signal_connect(download_, "received-data", G_CALLBACK(Signals::receivedData), this);
  g_signal_connect(download_, "failed", G_CALLBACK(Signals::failed), this);
  g_signal_connect(download_, "finished", G_CALLBACK(Signals::finished), this);
}

DownloadSaver::~DownloadSaver() {
  // Disconnecting before the unref means that no signal can reach this saver once it is freed.
  g_signal_handlers_disconnect_by_data(download_, this);
  g_object_unref(download_);
}

void DownloadSaver::detach() {
  // With the reporter cleared, emit() still updates current_ but calls nobody, and the cleanup
  // after the cancel runs through failed() and finished() as for any cancelled download.
  report_ = nullptr;
  webkit_download_cancel(download_);
}

bool DownloadSaver::decideDestination(const std::string& suggested) {
  current_.name = safeDownloadName(suggested);
  folder_ = userDownloadFolder();
  // A missing folder is made readable only by the user; an existing folder keeps its mode.
  if (g_mkdir_with_parents(folder_.c_str(), 0700) != 0) {
    failed("cannot make the download folder " + folder_ + ": " + g_strerror(errno), false);
    webkit_download_cancel(download_);
    // TRUE tells WebKit that the destination is handled, also on this failure, since the download
    // is cancelled here.
    return TRUE;
  }
  // A hidden name of our own, made here so that no other file can have it.
  std::string pattern = inFolder(folder_, "." + current_.name + ".XXXXXX.part");
  // g_mkstemp_full replaces the six X's of pattern in place, so afterwards pattern holds the
  // reserved path, e.g. ".report.pdf.a1B2c3.part" for "report.pdf".
  const int fd = g_mkstemp_full(pattern.data(), O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    failed("cannot write into " + folder_ + ": " + g_strerror(errno), false);
    webkit_download_cancel(download_);
    return TRUE;
  }
  // Only the name is kept; WebKit opens the file itself through the URI.
  close(fd);
  temporary_ = pattern;
  gchar* uri = g_filename_to_uri(temporary_.c_str(), nullptr, nullptr);
  // The reserved file already exists, so overwriting must be allowed or WebKit would refuse the
  // destination.
  webkit_download_set_allow_overwrite(download_, TRUE);
  webkit_download_set_destination(download_, uri);
  g_free(uri);
  emit(DownloadReport::State::Started);
  return TRUE;
}

void DownloadSaver::receivedData() {
  if (failed_) return;
  WebKitURIResponse* response = webkit_download_get_response(download_);
  current_.totalBytes = response ? static_cast<std::int64_t>(webkit_uri_response_get_content_length(response)) : 0;
  current_.receivedBytes = static_cast<std::int64_t>(webkit_download_get_received_data_length(download_));
  // Example: with a content length of 2,000,000 and 500,000 bytes received the step is 25. With no
  // length, 3,145,728 bytes shifted right by 20 gives step 3.
  const int step = current_.totalBytes > 0
                       ? static_cast<int>(current_.receivedBytes * 100 / current_.totalBytes)
                       : static_cast<int>(current_.receivedBytes >> 20);
  // lastStep_ starts at -1, so the first data always gives a report.
  if (step == lastStep_) return;
  lastStep_ = step;
  emit(DownloadReport::State::Progressed);
}

void DownloadSaver::failed(const std::string& reason, bool cancelled) {
  // Runs at most once, so a reason recorded here is not replaced by the cancel or the finish that
  // follows it.
  if (failed_) return;
  failed_ = true;
  // A cancel by the user stores a fixed text in place of WebKit's message; either one is cut to
  // kMaxReasonBytes bytes.
  current_.reason = boundedText(cancelled ? "abgebrochen" : reason, kMaxReasonBytes);
  // WebKit removes what it wrote itself; the reserved name is ours to remove.
  if (!temporary_.empty()) g_unlink(temporary_.c_str());
  temporary_.clear();
}

void DownloadSaver::finished() {
  // A server that closes the connection early ends the transfer as if it were complete.
  receivedData();
  // Example: with a content length of 1000 and 600 bytes received the download fails "after 600 of
  // 1000 bytes". With an unknown length (0), any count passes.
  if (!failed_ && current_.totalBytes > 0 && current_.receivedBytes != current_.totalBytes)
    failed("the transfer broke off after " + std::to_string(current_.receivedBytes) + " of " +
               std::to_string(current_.totalBytes) + " bytes",
           false);
  if (!failed_) {
    // On success the path is the final name; on failure errno, set by renameToFreeName, gives the
    // reason.
    current_.path = renameToFreeName(temporary_, folder_, current_.name);
    if (current_.path.empty()) failed(std::string("cannot give the file its name: ") + g_strerror(errno), false);
  }
  emit(failed_ ? DownloadReport::State::Failed : DownloadReport::State::Finished);
  // end() deletes this, so no member may be touched after it.
  end();
}

void DownloadSaver::emit(DownloadReport::State state) {
  current_.state = state;
  if (report_) report_(current_);
}

void DownloadSaver::end() { delete this; }

}  // namespace velmora::html
