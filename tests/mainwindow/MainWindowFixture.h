#pragma once

// The application's windows with the manual loop, the scripted HTML view and a recording sound
// player; the forms runtime and the window code are real.

#include <gtest/gtest.h>

#include "app/VelmoraApp.h"
#include "support/Harness.h"

namespace velmora::testing {

class MainWindowFixture : public ::testing::Test {
 protected:
  Harness h;
  app::VelmoraApp windows{h.app, h.services};

  // The main window as the splash window leaves it: created, loaded, shown.
  mainwindow::Velmora& main() {
    if (!windows.velmora.exists()) windows.velmora->setVisible(true);
    return *windows.velmora;
  }
  html::ScriptedHtmlView& view() { return static_cast<html::ScriptedHtmlView&>(*main().WebBrowser1); }
  // The toolkit reports a new outer size (no window frame in these tests).
  void resizeTo(forms::Twips w, forms::Twips h, forms::WindowState s = forms::WindowState::Normal) {
    main().peerResized(w, h, forms::FrameExtents{}, s);
  }
  void tick() { h.loop.advance(100); }
};

}  // namespace velmora::testing
