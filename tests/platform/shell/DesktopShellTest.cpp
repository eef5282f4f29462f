// The shell on GIO against this machine's GLib: real handler lookup in XDG folders, real process
// starts. The only stand-ins are the mail and torrent programs: a recorder registered as the
// desktop's handler for mailto: and magnet: addresses in XDG folders of the test's own, which writes
// the arguments it got into a pipe. GLib reads the XDG folders once per process, so this file has its own main() that points
// them at the test's folders before GLib is used.

#include <fcntl.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "platform/shell/gio/DesktopShell.h"

namespace velmora::shell {
namespace {

namespace fs = std::filesystem;

// The test's desktop: XDG folders with one mailto: handler, the recorder, and the pipe it writes to.
struct Desktop {
  testing::ScratchFolder root;
  fs::path recorder;
  fs::path pipe;
  int pipeFd = -1;
  std::string received;  // what has come through the pipe and is not yet taken

  void setUp() {
    pipe = root / "records";
    ::mkfifo(pipe.c_str(), 0600);
    // Opened for writing too, so that the pipe never reports an end between two writers.
    pipeFd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    // Each record: the number of arguments, then each as its length, ':' and its bytes, then '.'.
    recorder = root.file("bin/velmora-test-recorder",
                         "#!/usr/bin/python3\n"
                         "import os, sys\n"
                         "args = [os.fsencode(a) for a in sys.argv[1:]]\n"
                         "record = b'%d\\n' % len(args) + b''.join(b'%d:' % len(a) + a for a in args) + b'.'\n"
                         "with open(" + pythonBytes(pipe.string()) + ", 'wb') as f:\n"
                         "    f.write(record)\n",
                         0755);
    root.file("data/applications/velmora-test-mailer.desktop",
              "[Desktop Entry]\nType=Application\nName=Velmora test mailer\nExec=" + recorder.string() +
                  " %u\nMimeType=x-scheme-handler/mailto;\nNoDisplay=true\n");
    root.file("data/applications/velmora-test-torrent.desktop",
              "[Desktop Entry]\nType=Application\nName=Velmora Test-Torrent\nExec=" + recorder.string() +
                  " %u\nMimeType=x-scheme-handler/magnet;\nNoDisplay=true\n");
    root.file("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=velmora-test-mailer.desktop\n"
                                      "x-scheme-handler/magnet=velmora-test-torrent.desktop\n");
    root.folder("system-data");
    root.folder("system-config");
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root / "system-data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root / "system-config").c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    const char* path = ::getenv("PATH");
    ::setenv("PATH", ((root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  }

  static std::string pythonBytes(const std::string& s) {
    std::string out = "b'";
    for (unsigned char c : s) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
    return out + "'";
  }

  // A complete record at the front of `received`, taken out.
  std::optional<std::vector<std::string>> takeRecord() {
    const auto newline = received.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    const int count = std::stoi(received.substr(0, newline));
    std::vector<std::string> args;
    std::size_t at = newline + 1;
    for (int i = 0; i < count; ++i) {
      const auto colon = received.find(':', at);
      if (colon == std::string::npos) return std::nullopt;
      const std::size_t length = std::stoul(received.substr(at, colon - at));
      if (received.size() < colon + 1 + length) return std::nullopt;
      args.push_back(received.substr(colon + 1, length));
      at = colon + 1 + length;
    }
    if (received.size() <= at) return std::nullopt;
    received.erase(0, at + 1);
    return args;
  }

  // Waits on the main loop for the recorder's next record; nothing after a generous watchdog.
  std::optional<std::vector<std::string>> nextRecord() {
    if (auto r = takeRecord()) return r;
    struct Wait {
      Desktop* self;
      GMainLoop* loop;
      std::optional<std::vector<std::string>> record;
    } wait{this, g_main_loop_new(nullptr, FALSE), std::nullopt};
    const guint reader = g_unix_fd_add(
        pipeFd, G_IO_IN,
        [](gint fd, GIOCondition, gpointer data) -> gboolean {
          auto* w = static_cast<Wait*>(data);
          char chunk[4096];
          ssize_t n;
          while ((n = ::read(fd, chunk, sizeof chunk)) > 0) w->self->received.append(chunk, n);
          if ((w->record = w->self->takeRecord())) g_main_loop_quit(w->loop);
          return G_SOURCE_CONTINUE;
        },
        &wait);
    const guint watchdog = g_timeout_add_seconds(
        30, [](gpointer loop) -> gboolean { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; },
        wait.loop);
    g_main_loop_run(wait.loop);
    g_source_remove(reader);
    if (wait.record) g_source_remove(watchdog);
    g_main_loop_unref(wait.loop);
    return wait.record;
  }
};

Desktop* desktop = nullptr;

using Args = std::vector<std::string>;

TEST(DesktopShell, HandsTheAddressToTheMailHandlerAsOneUntouchedArgument) {
  const fs::path witness = desktop->root / "a-shell-ran-this";
  const std::string w = witness.string();
  const std::string addresses[] = {
      "mailto:orvanek@velmora.invalid?Subject=Velmora&Body=",
      "mailto:a@b.invalid?Subject=Tom & Jerry #1; 100%&Body=",
      "mailto:a@b.invalid?Subject=$(touch " + w + ")`touch " + w + "`&Body=';touch " + w + ";'\"|>" + w,
      "mailto:a@b.invalid?Subject=Hi there&Body=line one\nline two\ttab",
      "mailto:j\xC3\xBCrgen@b.invalid?Subject=Gr\xC3\xBC\xC3\x9F" "e&Body=\xC3\xA6\xC3\xB8",
  };
  DesktopShell shell;
  for (const auto& address : addresses) {
    SCOPED_TRACE(address);
    shell.openUri(address);
    EXPECT_EQ(desktop->nextRecord(), Args{address});
  }
  EXPECT_FALSE(fs::exists(witness));
}

TEST(DesktopShell, AnAddressThatNoProgramHandlesIsDroppedQuietly) {
  DesktopShell shell;
  // What the log says of it names the scheme and host, never what may hold a secret.
  std::vector<std::string> logged;
  const guint handler = g_log_set_handler(
      "Velmora", G_LOG_LEVEL_MASK,
      [](const gchar*, GLogLevelFlags, const gchar* text, gpointer lines) {
        static_cast<std::vector<std::string>*>(lines)->push_back(text);
      },
      &logged);
  shell.openUri("x-velmora-unhandled://anna:geheim@host.example/konto?token=abc");
  g_log_remove_handler("Velmora", handler);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("x-velmora-unhandled://host.example"), std::string::npos) << logged[0];
  for (const char* secret : {"anna", "geheim", "konto", "token"})
    EXPECT_EQ(logged[0].find(secret), std::string::npos) << logged[0];
  shell.openUri("x-velmora-unhandled:something");
  // The next address that has a handler is the next thing any handler sees.
  shell.openUri("mailto:after@velmora.invalid?Subject=&Body=");
  EXPECT_EQ(desktop->nextRecord(), Args{"mailto:after@velmora.invalid?Subject=&Body="});
}

TEST(DesktopShell, NamesTheProgramForAnAddresssSchemeAsTheDesktopShowsIt) {
  struct Row {
    const char* address;
    std::optional<std::string> program;
  };
  const Row rows[] = {
      {"mailto:a@b.invalid", "Velmora test mailer"},
      {"magnet:?xt=urn:btih:0123456789abcdef", "Velmora Test-Torrent"},
      {"MAGNET:?xt=urn:btih:0123456789abcdef", "Velmora Test-Torrent"},
      {"x-velmora-unhandled:something", std::nullopt},
      {"no scheme at all", std::nullopt},
  };
  DesktopShell shell;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(shell.programNameFor(row.address), row.program);
  }
  // The program named is the one that gets the address.
  shell.openUri("magnet:?xt=urn:btih:0123456789abcdef&dn=a%20b");
  EXPECT_EQ(desktop->nextRecord(), Args{"magnet:?xt=urn:btih:0123456789abcdef&dn=a%20b"});
}

TEST(DesktopShell, StartsAProgramWithExactlyTheArgumentsGiven) {
  const fs::path odd = desktop->root.folder("odd folder; 'quoted' $(x)") / "sys info's tool";
  fs::copy_file(desktop->recorder, odd);
  struct Row {
    const char* what;
    Args argv;
    Args received;
  };
  const Row rows[] = {
      {"a full path alone", {desktop->recorder.string()}, {}},
      {"a path with blanks, quotes and a dollar sign", {odd.string()}, {}},
      {"a bare name is looked up on PATH", {"velmora-test-recorder"}, {}},
      {"arguments arrive one by one", {desktop->recorder.string(), "a b", "$(x)", "", ";"}, {"a b", "$(x)", "", ";"}},
  };
  DesktopShell shell;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(shell.startProgram(row.argv));
    EXPECT_EQ(desktop->nextRecord(), row.received);
  }
}

TEST(DesktopShell, APathThatCannotBeStartedIsAFailureTheCallerSees) {
  const auto plain = desktop->root.file("plain/MSINFO32.EXE", "#!/bin/sh\ntouch never\n", 0644);
  const auto folder = desktop->root.folder("a-folder");
  const Args rows[] = {
      {},
      {""},
      {(desktop->root / "nowhere" / "hardinfo").string()},
      {plain.string()},
      {folder.string()},
      {"velmora-test-no-such-program"},
  };
  DesktopShell shell;
  for (const auto& argv : rows) {
    SCOPED_TRACE(argv.empty() ? "no argv" : "\"" + argv[0] + "\"");
    EXPECT_FALSE(shell.startProgram(argv));
  }
}

}  // namespace
}  // namespace velmora::shell

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  velmora::shell::Desktop desktop;
  desktop.setUp();
  velmora::shell::desktop = &desktop;
  const int result = RUN_ALL_TESTS();
  ::close(desktop.pipeFd);
  return result;
}
