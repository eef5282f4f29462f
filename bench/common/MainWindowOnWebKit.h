#pragma once

// The main window on the real toolkit and the real WebKitGTK view, for the benchmarks that time
// what a user does in it. Faked: the sound player (recording), the registry (empty) and the shell.

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/VelmoraApp.h"
#include "platform/forms/Application.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/gtk/GtkToolkit.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "platform/profile/HistoryService.h"
#include "platform/registry/MemoryStore.h"
#include "platform/shell/RecordingShell.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "support/RunLoopUntil.h"

namespace velmora::bench {

class MainWindowOnWebKit {
 public:
  using MakeHistory = std::function<std::unique_ptr<profile::HistoryService>(forms::EventLoop&)>;

  // With `makeHistory`, the window remembers its pages in the history it makes, as the program does.
  explicit MainWindowOnWebKit(const MakeHistory& makeHistory = {}) {
    if (makeHistory) {
      history_ = makeHistory(loop_);
      services_.history = history_.get();
    }
    services_.makeHtmlView = [](forms::Form& form, const std::string& name) {
      return std::make_unique<html::WebKitHtmlView>(form, name);
    };
    services_.makeSoundPlayer = [](forms::Form&, const std::string&) {
      return std::make_unique<sound::RecordingSoundPlayer>();
    };
    windows_.velmora->setVisible(true);
  }
  ~MainWindowOnWebKit() {
    windows_.velmora.unload();
    if (history_) history_->close();
  }
  MainWindowOnWebKit(const MainWindowOnWebKit&) = delete;
  MainWindowOnWebKit& operator=(const MainWindowOnWebKit&) = delete;

  // Types the text into the address box and presses Enter: the microseconds until the caption
  // shows the title. Ends the benchmark when no such caption comes.
  std::int64_t load(const std::string& typed, const std::string& title) {
    auto& w = *windows_.velmora;
    w.Text1.userEdited(typed);
    const std::string caption = std::string(mainwindow::kCaptionPrefix) + title;
    const std::int64_t start = g_get_monotonic_time();
    w.keyPressed(forms::Key::Enter);
    if (!testing::runLoopUntil([&] { return w.Caption() == caption; }, 60)) {
      std::fprintf(stderr, "gave up waiting for the page of %s\n", typed.c_str());
      std::exit(1);
    }
    return g_get_monotonic_time() - start;
  }

  mainwindow::Velmora& window() { return *windows_.velmora; }

 private:
  gtk::GlibEventLoop loop_;
  gtk::GtkToolkit toolkit_;
  forms::Application app_{loop_, &toolkit_};
  registry::Registry registry_{std::make_shared<registry::MemoryStore>()};
  shell::RecordingShell shell_;
  Services services_{registry_, shell_};
  std::unique_ptr<profile::HistoryService> history_;
  app::VelmoraApp windows_{app_, services_};
};

}  // namespace velmora::bench
