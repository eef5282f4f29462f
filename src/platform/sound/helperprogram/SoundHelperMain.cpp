// velmora-sound: plays one sound file and exits when it has played out. The browser plays its
// sounds through this helper, so that GStreamer, its plugins and the audio device are only held
// while a sound plays, and never in the browser's own process.
//
//   velmora-sound [--quiet] [--] FILE
//
// Exit status 0: the sound played to its end; 1: it could not be played, and the reason went to
// the log unless --quiet was given; 2: wrong use. The audio sink is chosen as GstSoundPlayer says
// (VELMORA_AUDIO_SINK).

#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/sound/helperprogram/GstSoundPlayer.h"

namespace {

void dropMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

int main(int argc, char** argv) {
  // Nothing plays on once the browser has gone, whichever way it went.
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 1;

  g_set_prgname("velmora-sound");
  bool quiet = false;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--quiet") != 0) return 2;
    quiet = true;
  }
  if (argc - i != 1) return 2;
  if (quiet) g_log_set_handler("Velmora", G_LOG_LEVEL_MESSAGE, dropMessage, nullptr);

  velmora::sound::GstSoundPlayer player;
  player.setFileName(argv[i]);
  player.Play();
  while (player.isPlaying()) g_main_context_iteration(nullptr, TRUE);
  return player.failed() ? 1 : 0;
}
