#include "platform/profile/SessionStore.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/log/Log.h"

namespace velmora::profile {

namespace {

constexpr const char* kMagic = "Velmora session 1\n";
constexpr const char* kGoing = "running\n";
constexpr const char* kJustRestored = "restored\n";

std::string pathIn(const std::string& folder, const char* name) { return folder + "/" + name; }

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the file with `bytes` so that a crash or a power cut at any moment leaves either the old
// file or the new one, whole: a temporary file beside it is written and flushed to the disk, then
// renamed over it, and the folder is flushed so that the rename itself lasts.
void replaceFile(const std::string& folder, const char* name, const std::string& bytes) {
  std::string temporary = pathIn(folder, name) + ".XXXXXX";
  const int fd = mkstemp(temporary.data());  // private to the user, as the folder is
  if (fd < 0) {
    log::message(std::string("cannot keep the session: ") + std::strerror(errno));
    return;
  }
  const bool written = writeAll(fd, bytes) && fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!written || std::rename(temporary.c_str(), pathIn(folder, name).c_str()) != 0) {
    log::message(std::string("cannot keep the session: ") + std::strerror(written ? errno : error));
    ::unlink(temporary.c_str());
    return;
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
}

void removeFile(const std::string& folder, const char* name) {
  if (::unlink(pathIn(folder, name).c_str()) != 0 && errno != ENOENT)
    log::message(std::string("cannot remove ") + name + ": " + std::strerror(errno));
}

// One field: its name, its length in bytes, a newline, the bytes and a newline.
void putField(std::string& out, const char* name, const std::string& value) {
  out += name;
  out += ' ';
  out += std::to_string(value.size());
  out += '\n';
  out += value;
  out += '\n';
}

std::optional<std::string> takeField(const std::string& in, std::size_t& at, const std::string& name) {
  if (in.compare(at, name.size() + 1, name + " ") != 0) return std::nullopt;
  std::size_t pos = at + name.size() + 1;
  const std::size_t end = in.find('\n', pos);
  if (end == std::string::npos || end == pos || end - pos > 10) return std::nullopt;
  std::size_t length = 0;
  for (; pos < end; ++pos) {
    if (in[pos] < '0' || in[pos] > '9') return std::nullopt;
    length = length * 10 + static_cast<std::size_t>(in[pos] - '0');
  }
  const std::size_t start = end + 1;
  if (length > in.size() - start || in.size() - start - length < 1 || in[start + length] != '\n') return std::nullopt;
  at = start + length + 1;
  return in.substr(start, length);
}

}  // namespace

std::string encodeKeptPage(const KeptPage& page) {
  std::string out = kMagic;
  putField(out, "loading", page.loading ? "1" : "0");
  putField(out, "address", page.address);
  putField(out, "state", page.state);
  return out;
}

std::optional<KeptPage> decodeKeptPage(const std::string& bytes) {
  const std::string magic = kMagic;
  if (bytes.compare(0, magic.size(), magic) != 0) return std::nullopt;
  std::size_t at = magic.size();
  const std::optional<std::string> loading = takeField(bytes, at, "loading");
  if (!loading || (*loading != "0" && *loading != "1")) return std::nullopt;
  std::optional<std::string> address = takeField(bytes, at, "address");
  if (!address) return std::nullopt;
  std::optional<std::string> state = takeField(bytes, at, "state");
  if (!state || state->empty() || at != bytes.size()) return std::nullopt;
  return KeptPage{.state = std::move(*state), .address = std::move(*address), .loading = *loading == "1"};
}

std::optional<KeptPage> pageToOfferBack(const std::string& folder) {
  const std::optional<std::string> marker = readFile(pathIn(folder, kRunningMarker));
  if (!marker) return std::nullopt;  // the last run ended cleanly, or there was none
  if (*marker == kJustRestored) {
    log::message("the last run ended soon after it had restored its page: the page is not offered again");
    return std::nullopt;
  }
  const std::optional<std::string> kept = readFile(pathIn(folder, kSessionFile));
  if (!kept) return std::nullopt;
  std::optional<KeptPage> page = decodeKeptPage(*kept);
  if (!page) log::message("the kept session cannot be read; it is not offered");
  return page;
}

SessionStore::SessionStore(forms::EventLoop& loop, std::string folder, LastRun lastRun, Timing timing)
    : loop_(loop), folder_(std::move(folder)), timing_(timing) {
  // The last run's files are read before this run marks itself as going.
  jobs_.push_back([this, lastRun = std::move(lastRun)] {
    std::optional<KeptPage> page = pageToOfferBack(folder_);
    loop_.post([delivery = delivery_, lastRun, page = std::move(page)]() mutable {
      if (delivery->open && lastRun) lastRun(std::move(page));
    });
    replaceFile(folder_, kRunningMarker, kGoing);
  });
  worker_ = std::thread([this] {
    // As the history's worker: a fair share, but never in the place of the loop that woke it.
    const sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
    work();
  });
}

SessionStore::~SessionStore() { close(); }

void SessionStore::keep(Take take) {
  if (closed_) return;
  waiting_ = std::move(take);
  if (writeTimer_) return;  // the next write takes the newest page
  const std::int64_t now = loop_.nowMs();
  if (!lastWriteMs_ || now - *lastWriteMs_ >= timing_.intervalMs) {
    writeNow();
    return;
  }
  writeTimer_ = loop_.startTimer(static_cast<int>(*lastWriteMs_ + timing_.intervalMs - now), [this] {
    loop_.stopTimer(*std::exchange(writeTimer_, std::nullopt));
    writeNow();
  });
}

void SessionStore::writeNow() {
  if (!waiting_) return;
  lastWriteMs_ = loop_.nowMs();
  enqueue([this, page = std::exchange(waiting_, nullptr)()] {
    if (page.state.empty())
      removeFile(folder_, kSessionFile);
    else
      replaceFile(folder_, kSessionFile, encodeKeptPage(page));
    if (onWritten) onWritten(page);
  });
}

void SessionStore::restored() {
  if (closed_) return;
  markRunning(true);
  if (graceTimer_) loop_.stopTimer(*graceTimer_);
  graceTimer_ = loop_.startTimer(timing_.restoredGraceMs, [this] {
    loop_.stopTimer(*std::exchange(graceTimer_, std::nullopt));
    markRunning(false);
  });
}

void SessionStore::markRunning(bool restored) {
  enqueue([this, restored] { replaceFile(folder_, kRunningMarker, restored ? kJustRestored : kGoing); });
}

void SessionStore::close() {
  if (closed_) return;
  if (writeTimer_) loop_.stopTimer(*std::exchange(writeTimer_, std::nullopt));
  if (graceTimer_) loop_.stopTimer(*std::exchange(graceTimer_, std::nullopt));
  // The page matters only after a run that did not end cleanly: one still waiting is not taken from
  // a view that may already have left the screen, nor written.
  waiting_ = nullptr;
  enqueue([this] { removeFile(folder_, kRunningMarker); });
  closed_ = true;
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  delivery_->open = false;
}

void SessionStore::enqueue(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    if (closing_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SessionStore::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // closing, with everything done
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace velmora::profile
