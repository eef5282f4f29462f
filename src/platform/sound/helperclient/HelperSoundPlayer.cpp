/*
 * Plays each sound by spawning the helper program on the located file and watching its exit on the
 * default GLib main context. open resolves the name and lets a new message be logged;
 * startFromBeginning stops any running helper, spawns a new one and registers onHelperExit, which
 * clears child_ and watch_. stop kills and reaps synchronously, so each player runs at most one
 * helper at a time.
 */
#include "platform/sound/helperclient/HelperSoundPlayer.h"

#include <signal.h>
#include <cerrno>
#include <sys/wait.h>

#include <vector>

#include "platform/process/ProgramFiles.h"
#include "platform/log/Log.h"

namespace velmora::sound {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelperName = "velmora-sound";

// A directory also passes the executable test, so directories are excluded.
bool isExecutable(const fs::path& p) { return g_file_test(p.c_str(), G_FILE_TEST_IS_EXECUTABLE) && !fs::is_directory(p); }

}  // namespace

HelperSoundPlayer::HelperSoundPlayer(fs::path helper, SoundFileLocator locator)
    : helper_(std::move(helper)), locator_(std::move(locator)) {}

HelperSoundPlayer::~HelperSoundPlayer() { stop(); }

fs::path HelperSoundPlayer::helperForThisProcess() { return process::programFile(kHelperName, isExecutable); }

void HelperSoundPlayer::open(const std::string& name) {
  stop();
  reported_ = false;
  path_ = locator_.find(name).string();
  if (path_.empty()) {
    report("sound file not found: " + name);
    return;
  }
  log::debug("sound " + name + " found at " + path_);
}

void HelperSoundPlayer::startFromBeginning() {
  stop();
  if (path_.empty()) return;
  std::vector<const char*> argv{helper_.c_str()};
  // After a message has been logged, the helper is started quietly.
  if (reported_) argv.push_back("--quiet");
  // "--" ends the options, so a path starting with "-" is still taken as the file; argv ends with
  // a null.
  argv.insert(argv.end(), {"--", path_.c_str(), nullptr});
  GError* error = nullptr;
  GPid pid = 0;
  // DO_NOT_REAP_CHILD keeps the pid valid for the child watch and for waitpid in stop; the
  // helper's output is discarded.
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv.data()), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                     nullptr, &pid, &error)) {
    report("no sound: cannot start " + helper_.string() + ": " + (error ? error->message : "unknown error"));
    if (error) g_error_free(error);
    return;
  }
  child_ = pid;
  watch_ = g_child_watch_add(pid, &HelperSoundPlayer::onHelperExit, this);
}

void HelperSoundPlayer::onHelperExit(GPid pid, gint status, gpointer self) {
  auto* player = static_cast<HelperSoundPlayer*>(self);
  g_spawn_close_pid(pid);
  player->child_ = 0;
  player->watch_ = 0;
  // Anything but a sound played to its end was said by the helper itself, once.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) player->reported_ = true;
}

void HelperSoundPlayer::stop() {
  if (!child_) return;
  // The watch is removed first, so onHelperExit cannot run for a child reaped here.
  g_source_remove(watch_);
  kill(child_, SIGTERM);
  // Waits for the child, retrying after signal interruptions, so it leaves no zombie.
  while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
  }
  g_spawn_close_pid(child_);
  child_ = 0;
  watch_ = 0;
}

void HelperSoundPlayer::report(const std::string& line) {
  // Once per file name set; open lets a new message be logged again.
  if (reported_) return;
  reported_ = true;
  log::message(line);
}

}  // namespace velmora::sound
