#include "platform/profile/NeverSaveSites.h"

#include <glib.h>

#include <sstream>
#include <utility>

#include "platform/log/Log.h"

namespace velmora::profile {

struct NeverSaveSites::Shared {
  std::mutex lock;
  std::condition_variable wake;
  std::optional<std::string> pendingText;  // the file's next content
  bool ending = false;
  bool alive = true;  // whether the object that the loop's tasks reach still lives
  std::set<std::string> read;
};

NeverSaveSites::NeverSaveSites(forms::EventLoop& loop, std::string folder, std::function<void()> loaded)
    : loop_(loop), shared_(std::make_shared<Shared>()) {
  gchar* path = g_build_filename(folder.c_str(), kNeverSaveFile, nullptr);
  path_ = path;
  g_free(path);
  worker_ = std::thread([this, shared = shared_, loaded = std::move(loaded)] {
    gchar* contents = nullptr;
    std::set<std::string> read;
    if (g_file_get_contents(path_.c_str(), &contents, nullptr, nullptr)) read = parse(contents);
    g_free(contents);
    loop_.post([this, shared, read = std::move(read), loaded] {
      {
        std::lock_guard guard(shared->lock);
        if (!shared->alive) return;
      }
      // Sites added before the file was read stay, beside those it names.
      sites_.insert(read.begin(), read.end());
      loaded_ = true;
      if (sites_.size() > read.size()) write();
      if (loaded) loaded();
    });
    work();
  });
}

NeverSaveSites::~NeverSaveSites() {
  close();
  std::lock_guard guard(shared_->lock);
  shared_->alive = false;
}

void NeverSaveSites::work() {
  std::unique_lock guard(shared_->lock);
  for (;;) {
    shared_->wake.wait(guard, [&] { return shared_->pendingText || shared_->ending; });
    if (shared_->pendingText) {
      const std::string text = std::exchange(shared_->pendingText, std::nullopt).value();
      guard.unlock();
      GError* error = nullptr;
      // A new file renamed over the old one, synced first: never half a list.
      if (!g_file_set_contents(path_.c_str(), text.c_str(), static_cast<gssize>(text.size()), &error)) {
        log::message(std::string("cannot write the sites never asked about: ") + (error ? error->message : "?"));
        g_clear_error(&error);
      }
      guard.lock();
      continue;
    }
    if (shared_->ending) return;
  }
}

void NeverSaveSites::add(const std::string& origin) {
  // Before the file has been read, a write would lose the sites it names: it waits for them.
  if (sites_.insert(origin).second && loaded_) write();
}

void NeverSaveSites::write() {
  std::lock_guard guard(shared_->lock);
  if (shared_->ending) return;
  shared_->pendingText = text(sites_);
  shared_->wake.notify_one();
}

void NeverSaveSites::close() {
  {
    std::lock_guard guard(shared_->lock);
    shared_->ending = true;
    shared_->wake.notify_one();
  }
  if (worker_.joinable()) worker_.join();
}

std::string NeverSaveSites::text(const std::set<std::string>& sites) {
  std::string text;
  for (const std::string& site : sites) text += site + "\n";
  return text;
}

std::set<std::string> NeverSaveSites::parse(const std::string& text) {
  std::set<std::string> sites;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) sites.insert(line);
  return sites;
}

}  // namespace velmora::profile
