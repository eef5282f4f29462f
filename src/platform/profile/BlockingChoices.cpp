#include "platform/profile/BlockingChoices.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <utility>

#include "platform/log/Log.h"

namespace velmora::profile {

namespace {

std::string lowered(std::string host) {
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  return host;
}

std::set<std::string> readHosts(const std::string& file) {
  std::set<std::string> hosts;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); }), line.end());
    if (!line.empty()) hosts.insert(lowered(line));
  }
  return hosts;
}

void writeHosts(const std::string& file, const std::set<std::string>& hosts) {
  std::string text;
  for (const std::string& host : hosts) text += host + "\n";
  GError* error = nullptr;
  // Written beside the file and renamed over it: a crash leaves the old set or the new one whole.
  if (!g_file_set_contents_full(file.c_str(), text.data(), static_cast<gssize>(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    log::warning(std::string("cannot keep the sites without blocking: ") + error->message);
    g_error_free(error);
  }
}

}  // namespace

BlockingChoices::BlockingChoices(forms::EventLoop& loop, std::string file, std::function<void()> loaded)
    : loop_(loop), file_(std::move(file)), loaded_(std::move(loaded)) {
  if (file_.empty()) {
    fileRead_ = true;
    return;
  }
  worker_ = std::thread([this] { work(); });
}

BlockingChoices::~BlockingChoices() { close(); }

bool BlockingChoices::blockingOn(const std::string& host) const {
  return host.empty() || !off_.contains(lowered(host));
}

void BlockingChoices::setBlockingOn(const std::string& host, bool on) {
  if (host.empty()) return;
  const std::string key = lowered(host);
  const bool changed = on ? off_.erase(key) > 0 : off_.insert(key).second;
  // Until the file is read, a write would drop what it holds: the change is written with it then,
  // and wins over what the file says of the same host.
  if (!fileRead_) {
    changedBeforeLoad_.insert(key);
    return;
  }
  if (!changed || file_.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    if (closing_) return;
    toWrite_ = off_;
  }
  wake_.notify_one();
}

void BlockingChoices::close() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  delivery_->open = false;
}

void BlockingChoices::work() {
  std::set<std::string> read = readHosts(file_);
  loop_.post([this, delivery = delivery_, read = std::move(read)] {
    if (!delivery->open) return;
    for (const std::string& host : read)
      if (!changedBeforeLoad_.contains(host)) off_.insert(host);
    fileRead_ = true;
    // A change made before the file was read is written with what the file held.
    if (!changedBeforeLoad_.empty()) {
      const std::lock_guard lock(mutex_);
      if (!closing_) toWrite_ = off_;
      wake_.notify_one();
    }
    changedBeforeLoad_.clear();
    if (loaded_) loaded_();
  });
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closing_ || toWrite_; });
    if (toWrite_) {
      const std::set<std::string> hosts = std::move(*toWrite_);
      toWrite_.reset();
      lock.unlock();
      writeHosts(file_, hosts);
      lock.lock();
      continue;
    }
    if (closing_) return;
  }
}

}  // namespace velmora::profile
