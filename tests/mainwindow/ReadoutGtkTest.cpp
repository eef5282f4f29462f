// The statistics readout and the backgrounds of the main window on the real GTK peers under the
// test run's X server. Faked: the registry's contents (in memory, standing in for this machine's
// counters), the HTML view (scripted) and the sound player (recording).

#include <gtest/gtest.h>
#include <gtkmm/entry.h>

#include <functional>
#include <memory>

#include "support/RunLoopUntil.h"
#include "app/VelmoraApp.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/gtk/GtkToolkit.h"
#include "platform/gtk/TextBoxPeer.h"
#include "platform/registry/MemoryStore.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "support/Harness.h"
#include "platform/shell/RecordingShell.h"

namespace velmora::mainwindow {
namespace {

// Registry key under HKEY_DYN_DATA that counters() writes to. The readout under test takes its
// samples from the three value names set below it.
constexpr const char* kKey = "PerfStats\\StatData";

// The fixture builds the whole application on the real GLib loop and GTK toolkit. Members are
// constructed in declaration order, so each one already exists when a later member receives it,
// and windows is built last.
class ReadoutGtk : public ::testing::Test {
 protected:
  ReadoutGtk() {
    // The scripted HTML view is given the fixture's GLib loop, so anything it posts runs on the
    // same loop that waitUntil drives.
    services.makeHtmlView = [this](forms::Form& form, const std::string& name) {
      return std::make_unique<html::ScriptedHtmlView>(form, name, loop);
    };
    services.makeSoundPlayer = [](forms::Form&, const std::string&) { return std::make_unique<sound::RecordingSoundPlayer>(); };
    // Seeds the first sample with 5000 bytes received, 700 sent and a speed of 56000. The first
    // test reads these back as "eB: 5000", "gB: 700" and "56000 bps".
    counters(5000, 700, 56000);
    windows.velmora->setVisible(true);
  }
  // Overwrites all three counter values in the in-memory store. The tests then wait for a later
  // sample to show them, not for an immediate change.
  void counters(registry::DWORD received, registry::DWORD sent, registry::DWORD speed) {
    store->setValue(registry::HKEY_DYN_DATA, kKey, "Dial-Up Adapter\\BytesRecvd", registry::Value::dword(received));
    store->setValue(registry::HKEY_DYN_DATA, kKey, "Dial-Up Adapter\\BytesXmit", registry::Value::dword(sent));
    store->setValue(registry::HKEY_DYN_DATA, kKey, "Dial-Up Adapter\\ConnectSpeed", registry::Value::dword(speed));
  }
  // What the box shows on screen, read from its GTK entry.
  std::string shown(forms::TextBox& box) {
    // dynamic_cast gives null when the box has no GTK text-box peer, and the peer may also lack an
    // entry. Either case returns "<no entry>" instead of dereferencing null.
    auto* peer = dynamic_cast<gtk::TextBoxPeer*>(box.peer());
    return peer && peer->entry() ? std::string(peer->entry()->get_text()) : "<no entry>";
  }
  ::testing::AssertionResult waitUntil(const std::string& what, const std::function<bool()>& done) {
    // Runs the loop until done holds or runLoopUntil gives up. On failure, the message lists what
    // all four boxes show, so a wrong format is visible instead of only a timeout.
    if (testing::runLoopUntil(done)) return ::testing::AssertionSuccess();
    auto& w = *windows.velmora;
    return ::testing::AssertionFailure() << "gave up waiting for " << what << "; boxes show \"" << shown(w.Text2)
                                         << "\", \"" << shown(w.Text3) << "\", \"" << shown(w.Text4) << "\", \""
                                         << shown(w.Text5) << "\"";
  }

  gtk::GlibEventLoop loop;
  gtk::GtkToolkit toolkit;
  forms::Application app{loop, &toolkit};
  std::shared_ptr<registry::MemoryStore> store = std::make_shared<registry::MemoryStore>();
  registry::Registry registry{store};
  shell::RecordingShell shell;
  Services services{registry, shell};
  app::VelmoraApp windows{app, services};
};

TEST_F(ReadoutGtk, TheBoxesShowTheCountersEveryTickAndTheResetButtonTakesNewBaselines) {
  auto& w = *windows.velmora;
  // Samples arrive from a timer on the real loop, so the test waits for the first one instead of
  // reading the boxes straight away.
  ASSERT_TRUE(waitUntil("the first sample", [&] { return shown(w.Text2) == "eB: 5000"; }));
  EXPECT_EQ(shown(w.Text3), "gB: 700");
  EXPECT_EQ(shown(w.Text4), "56000 bps");

  counters(5600, 900, 56000);
  ASSERT_TRUE(waitUntil("the next sample", [&] { return shown(w.Text2) == "eB: 5600"; }));
  EXPECT_EQ(shown(w.Text3), "gB: 900");

  // The thin reset button on BG1; the next sample shows the figures against the new baselines.
  w.Command2.userPushed();
  // The reset takes the current counters (5600 and 900) as baselines, so the next sample shows
  // 5600 - 5600 = 0 and 900 - 900 = 0.
  ASSERT_TRUE(waitUntil("the figures after the reset", [&] { return shown(w.Text2) == "eB: 0"; }));
  EXPECT_EQ(shown(w.Text3), "gB: 0");
}

TEST_F(ReadoutGtk, AnotherBackgroundTakesTheResetButtonAwayAndSamplingGoesOn) {
  auto& w = *windows.velmora;
  // Checks the GTK widget's own visibility rather than the form property, because the button is
  // hidden through its container.
  auto* button = dynamic_cast<gtk::WidgetPeer*>(w.Command2.peer());
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(waitUntil("the first sample", [&] { return shown(w.Text2) == "eB: 5000"; }));
  EXPECT_TRUE(button->widget()->get_visible());
  // Background 4 hides the reset button's widget, yet 6000 still reaches Text2 afterwards, so
  // sampling does not depend on which background is shown.
  w.showBackground(4);
  EXPECT_FALSE(button->widget()->get_visible());
  counters(6000, 700, 56000);
  ASSERT_TRUE(waitUntil("a sample under BG4", [&] { return shown(w.Text2) == "eB: 6000"; }));
  w.showBackground(1);
  EXPECT_TRUE(button->widget()->get_visible());
}

}  // namespace
}  // namespace velmora::mainwindow
