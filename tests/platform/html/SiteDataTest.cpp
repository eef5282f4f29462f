// Site data that lasts, and pages in the sandbox. Real: the web context as the browser sets it
// up, WebKit's storage on disk in folders made for the test, a second process standing in for a
// restart (the site data probe, run twice), pages from a server on 127.0.0.1, the web process
// found under /proc. Nothing faked.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/WebProcesses.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "support/RunLoopUntil.h"
#include "support/ScratchFolder.h"

namespace velmora::html {
namespace {

namespace fs = std::filesystem;

// The page reports what it found from an earlier run, then leaves a cookie and a stored value.
constexpr const char* kMemoryPage = R"(<!DOCTYPE html><html><head><script>
const cookie = document.cookie.includes('besuch=1') ? 'cookie' : 'nocookie';
const stored = localStorage.getItem('besuch') || 'nostorage';
document.cookie = 'besuch=1; max-age=86400; path=/';
localStorage.setItem('besuch', 'stored');
document.title = cookie + ' ' + stored;
</script></head><body></body></html>)";

class SiteDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"data", "cache", "config"}) scratch.folder(folder);
    server.addPage("/memory", kMemoryPage);
  }

  // Runs the probe as a fresh process with this test's folders; returns what it printed.
  std::string runProbe(bool ephemeral) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
    g_subprocess_launcher_setenv(launcher, "HOME", root.c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_DATA_HOME", (root / "data").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_CACHE_HOME", (root / "cache").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_CONFIG_HOME", (root / "config").c_str(), TRUE);
    const std::string url = server.url("/memory");
    GError* error = nullptr;
    GSubprocess* probe = ephemeral ? g_subprocess_launcher_spawn(launcher, &error, VELMORA_SITE_DATA_PROBE,
                                                                 "--private", url.c_str(), nullptr)
                                   : g_subprocess_launcher_spawn(launcher, &error, VELMORA_SITE_DATA_PROBE,
                                                                 url.c_str(), nullptr);
    g_object_unref(launcher);
    if (!probe) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return {};
    }
    // The server answers from this process's loop, so the wait runs it.
    struct Outcome {
      bool done = false;
      std::string out;
    } outcome;
    g_subprocess_communicate_utf8_async(
        probe, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* o = static_cast<Outcome*>(data);
          char* out = nullptr;
          if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr) && out)
            o->out = out;
          g_free(out);
          o->done = true;
        },
        &outcome);
    EXPECT_TRUE(testing::runLoopUntil([&] { return outcome.done; }, 90));
    g_subprocess_wait(probe, nullptr, nullptr);
    EXPECT_TRUE(g_subprocess_get_successful(probe)) << "the probe failed";
    g_object_unref(probe);
    if (!outcome.out.empty() && outcome.out.back() == '\n') outcome.out.pop_back();
    return outcome.out;
  }

  static bool isEmptyTree(const fs::path& folder) { return fs::is_empty(folder); }

  testing::ScratchFolder scratch;
  const fs::path root = scratch.path();
  testing::LocalHttpServer server;
};

TEST_F(SiteDataTest, CookiesAndStoredValuesSurviveARestartInPrivateFolders) {
  EXPECT_EQ(runProbe(false), "nocookie nostorage");
  EXPECT_EQ(runProbe(false), "cookie stored");
  for (const fs::path& folder : {root / "data" / "velmora", root / "cache" / "velmora"}) {
    SCOPED_TRACE(folder.string());
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

TEST_F(SiteDataTest, APrivateRunWritesNoSiteDataAndKeepsNothing) {
  EXPECT_EQ(runProbe(true), "nocookie nostorage");
  EXPECT_EQ(runProbe(true), "nocookie nostorage");
  EXPECT_TRUE(isEmptyTree(root / "data"));
  // The cache folder gets what system libraries keep there (shader caches, the sandbox's
  // bookkeeping), but nothing of the browser's own.
  EXPECT_FALSE(fs::exists(root / "cache" / "velmora"));
}

// The test command turns the sandbox off only where user namespaces do not work, and says so.
TEST(SandboxTest, TheWebProcessRunsInAMountNamespaceOfItsOwn) {
  if (getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"))
    GTEST_SKIP() << "the sandbox is off on this machine (user namespaces do not work here)";
  testing::LocalHttpServer server;
  server.addPage("/", "<html><head><title>Sandkasten</title></head></html>");
  gtk::GlibEventLoop loop;
  forms::Application app{loop, nullptr};
  forms::Form form{app, "Velmora"};
  auto view = std::make_unique<WebKitHtmlView>(form, "WebBrowser1");
  bool complete = false;
  view->onDocumentComplete = [&] { complete = true; };
  view->Navigate(server.url("/"));
  ASSERT_TRUE(testing::runLoopUntil([&] { return complete; }));

  const std::string own = testing::mountNamespaceOf(getpid());
  ASSERT_FALSE(own.empty());
  const std::vector<int> processes = testing::webProcesses();
  ASSERT_FALSE(processes.empty());
  for (int pid : processes) {
    SCOPED_TRACE(pid);
    const std::string theirs = testing::mountNamespaceOf(pid);
    EXPECT_FALSE(theirs.empty());
    EXPECT_NE(theirs, own);
  }
}

}  // namespace
}  // namespace velmora::html
