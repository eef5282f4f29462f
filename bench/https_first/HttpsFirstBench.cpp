// How long the main window takes from the Enter key in its address box to the caption showing the
// page, for a host that speaks only plain HTTP, typed as a host name (tried over https:// first, then
// over http://) and typed with http:// (loaded at once). Two kinds of such hosts: one where nothing
// listens on the TLS port (the connection is refused), and one whose TLS port takes the connection
// and closes it without a word of TLS. Each round uses a new window, so that the host is not yet
// remembered as plain-only, and each load starts from a local page of another title; the two ways
// take turns going first.
//
// Run it under tests/support/local_names.py --name plain.example.org: the name is this machine and
// the ports 80 and 443 are the benchmark's own.

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/main.h>

#include "common/MainWindowOnWebKit.h"
#include "common/Median.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/webkit/WebContext.h"

namespace {

constexpr int kRounds = 15;

// Takes connections on the TLS port and closes each at once.
class ClosingTlsPort {
 public:
  ClosingTlsPort() {
    service_ = g_socket_service_new();
    if (!g_socket_listener_add_inet_port(G_SOCKET_LISTENER(service_), 443, nullptr, nullptr)) {
      std::fprintf(stderr, "cannot listen on port 443: run this under tests/support/local_names.py\n");
      std::exit(1);
    }
    g_signal_connect(service_, "incoming", G_CALLBACK(+[](GSocketService*, GSocketConnection* c, GObject*, gpointer) {
                       g_io_stream_close(G_IO_STREAM(c), nullptr, nullptr);
                       return TRUE;
                     }),
                     nullptr);
    g_socket_service_start(service_);
  }
  ~ClosingTlsPort() {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
  }

 private:
  GSocketService* service_ = nullptr;
};

struct Figures {
  std::vector<double> typedHost, typedHttp;
};

void measure(velmora::testing::LocalHttpServer& warm, Figures& figures) {
  for (int round = 0; round < kRounds; ++round) {
    velmora::bench::MainWindowOnWebKit window;
    // Each measured load starts from a page of another title, so that the caption changes.
    const auto timed = [&](const std::string& typed) {
      window.load(warm.url("/warm"), "Warm");
      return static_cast<double>(window.load(typed, "Seite"));
    };
    const auto host = [&] { figures.typedHost.push_back(timed("plain.example.org/page")); };
    const auto http = [&] { figures.typedHttp.push_back(timed("http://plain.example.org/page")); };
    if (round % 2) {
      host();
      http();
    } else {
      http();
      host();
    }
  }
}

void print(const char* kind, const Figures& f) {
  const double host = velmora::bench::median(f.typedHost) / 1000;
  const double http = velmora::bench::median(f.typedHttp) / 1000;
  std::printf("%-36s typed host %7.1f ms   typed http:// %7.1f ms   ratio %5.2f   cost %+6.1f ms\n", kind, host, http,
              host / http, host - http);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  velmora::html::configureWebContext(
      velmora::html::WebContextOptions{.ephemeral = true, .pageExtensionFolder = VELMORA_PAGE_EXTENSION_FOLDER});
  velmora::testing::LocalHttpServer warm;
  warm.addPage("/warm", "<!DOCTYPE html><html><head><title>Warm</title></head><body></body></html>");
  velmora::testing::LocalHttpServer plain(80);
  plain.addPage("/page", "<!DOCTYPE html><html><head><title>Seite</title></head><body><p>" + std::string(2000, 'x') +
                             "</p></body></html>");

  std::printf("Enter to the caption for a host that speaks only plain HTTP (medians of %d rounds)\n", kRounds);
  Figures refused;
  measure(warm, refused);
  print("TLS port refuses the connection", refused);
  Figures closed;
  {
    ClosingTlsPort tls;
    measure(warm, closed);
  }
  print("TLS port closes without TLS", closed);
  return 0;
}
