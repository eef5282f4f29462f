// A browser's side of one browser per profile, in a process of its own, for the tests of the later
// starts: it claims the application id given as its argument, says on stdout how that went ("First"
// or "Other"), and then serves the bus on its main loop. Addresses that later starts hand over wait
// until the line "receive" arrives on stdin; from then on each is printed as "received ADDRESS".
// It ends when stdin closes.

#include <glib.h>

#include <cstdio>
#include <string>

#include "app/SingleInstance.h"

namespace {

struct Peer {
  velmora::app::SingleInstance instance;
  GMainLoop* loop;
};

gboolean command(GIOChannel* in, GIOCondition, gpointer data) {
  auto* peer = static_cast<Peer*>(data);
  gchar* line = nullptr;
  if (g_io_channel_read_line(in, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    g_main_loop_quit(peer->loop);
    return G_SOURCE_REMOVE;
  }
  if (std::string(line) == "receive\n") {
    peer->instance.setReceiver([](const std::string& address) {
      std::printf("received %s\n", address.c_str());
      std::fflush(stdout);
    });
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Peer peer{velmora::app::SingleInstance(argv[1]), g_main_loop_new(nullptr, FALSE)};
  const bool first = peer.instance.claim("") == velmora::app::SingleInstance::Role::First;
  std::printf("%s\n", first ? "First" : "Other");
  std::fflush(stdout);
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), command, &peer);
  g_main_loop_run(peer.loop);
  g_io_channel_unref(in);
  g_main_loop_unref(peer.loop);
  return 0;
}
