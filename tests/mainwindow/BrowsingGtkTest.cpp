// The main window browsing through the real WebKitGTK view on the real GTK peers, under the test
// run's X server, with pages served from 127.0.0.1 (MainWindowOnWebKit says what is faked). A
// page's web process is killed for real. Commands arrive through the forms runtime's input entry
// points (Enter in the address box, press and release on the picture buttons), as the GTK peers
// deliver them; the end-to-end tests drive the same through the X server.

#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <memory>

#include "mainwindow/MainWindowOnWebKit.h"
#include "platform/html/WebProcesses.h"
#include "support/Harness.h"

namespace velmora::mainwindow {
namespace {

class BrowsingGtk : public MainWindowOnWebKit {
 protected:
  BrowsingGtk() {
    server.addPage("/one.html", "<html><head><title>One</title></head><body>one</body></html>");
    server.addPage("/two.html", "<html><head><title>Two</title></head><body>two</body></html>");
    windows.velmora->setVisible(true);
  }

  void go(const std::string& address) {
    w().Text1.userEdited(address);
    w().keyPressed(forms::Key::Enter);
  }
  bool viewWidgetShown() { return gtk_widget_get_visible(static_cast<GtkWidget*>(w().WebBrowser1->nativeWidget())); }
};

TEST_F(BrowsingGtk, GoASecondPageBackForwardAndRefreshThroughTheWindow) {
  EXPECT_FALSE(viewWidgetShown());
  go(server.url("/one.html"));
  ASSERT_TRUE(waitForCaption("One"));
  EXPECT_TRUE(viewWidgetShown());
  // Refresh is enabled only by a tick that sees exactly one completed navigation.
  ASSERT_TRUE(waitUntil("refresh to be enabled", [&] { return w().aktual.Enabled(); }));
  go(server.url("/two.html"));
  ASSERT_TRUE(waitForCaption("Two"));
  ASSERT_TRUE(waitUntil("back to be enabled", [&] { return w().zurueck.Enabled(); }));

  testing::pressOn(w().zurueck);
  testing::releaseAt(w(), -9000, 9000);  // released far off the button
  ASSERT_TRUE(waitForCaption("One"));
  EXPECT_EQ(w().WebBrowser1->LocationURL(), server.url("/one.html"));
  ASSERT_TRUE(waitUntil("forward to be enabled", [&] { return w().vor.Enabled(); }));

  testing::clickOn(w().vor);
  ASSERT_TRUE(waitForCaption("Two"));
  EXPECT_EQ(w().WebBrowser1->LocationURL(), server.url("/two.html"));

  const int before = server.hits("/two.html");
  ASSERT_TRUE(w().aktual.Enabled());
  testing::clickOn(w().aktual);
  ASSERT_TRUE(waitUntil("the reload", [&] { return server.hits("/two.html") > before && !w().WebBrowser1->Busy(); }));
  EXPECT_TRUE(waitForCaption("Two"));
  EXPECT_EQ(w().Text1.Text(), server.url("/two.html"));  // nothing but Search writes the address box
}

TEST_F(BrowsingGtk, AnAddressThatCannotBeLoadedHidesTheViewAndTheSkinShows) {
  go(server.url("/one.html"));
  ASSERT_TRUE(waitForCaption("One"));
  // The name goes to the run's name stand-in, which knows none; no query leaves the machine.
  go("nowhere.invalid");
  ASSERT_TRUE(waitUntil("the cancelled page", [&] { return !w().WebBrowser1->Visible(); }));
  EXPECT_FALSE(viewWidgetShown());
  EXPECT_TRUE(waitForCaption("Keine Seite zum Anzeigen"));
  EXPECT_EQ(w().loadCount, 2);
}

TEST_F(BrowsingGtk, AKilledPageProcessShowsTheSkinWithCountsUnchangedAndRefreshBringsThePageBack) {
  go(server.url("/one.html"));
  ASSERT_TRUE(waitForCaption("One"));
  ASSERT_TRUE(waitUntil("refresh to be enabled", [&] { return w().aktual.Enabled(); }));
  const int loads = w().loadCount.value(), backs = w().backCount.value();
  for (int pid : testing::webProcesses()) kill(pid, SIGKILL);

  ASSERT_TRUE(waitUntil("the skin", [&] { return !w().WebBrowser1->Visible(); }));
  EXPECT_TRUE(waitForCaption("Keine Seite zum Anzeigen"));
  EXPECT_EQ(w().loadCount.value(), loads);
  EXPECT_EQ(w().backCount.value(), backs);

  testing::clickOn(w().aktual);
  ASSERT_TRUE(waitForCaption("One"));
  EXPECT_TRUE(viewWidgetShown());
}

TEST_F(BrowsingGtk, ATypedScriptChangesNothing) {
  go(server.url("/one.html"));
  ASSERT_TRUE(waitForCaption("One"));
  const int loads = w().loadCount.value();
  for (const char* typed : {"javascript:void(0)", "  JavaScript:document.title='x'"}) {
    go(typed);
    EXPECT_EQ(w().Caption(), "Velmora  -  One");
    EXPECT_FALSE(w().WebBrowser1->Busy());
  }
  // The next page loads as usual, and the caption never stayed at "Loading Site...".
  go(server.url("/two.html"));
  ASSERT_TRUE(waitForCaption("Two"));
  EXPECT_EQ(w().loadCount.value(), loads + 1);
}

}  // namespace
}  // namespace velmora::mainwindow
