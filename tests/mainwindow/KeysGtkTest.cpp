// Keys in the main window through real X key events (XTest) on the real GTK peers and the real
// WebKitGTK view, with pages served from 127.0.0.1: keys belong to the control that has the focus,
// so Enter submits a page's form and makes a new line in a text area, while Enter in the address box
// still presses "go". MainWindowOnWebKit says what is faked.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>
#include <initializer_list>
#include <memory>

#include "mainwindow/MainWindowOnWebKit.h"
#include "platform/gtk/FormWindow.h"
#include "support/XInput.h"

namespace velmora::mainwindow {
namespace {

// A page whose control fills its top-left corner, so that a click there puts the keyboard focus into
// it; the page's title says when the control has the focus.
std::string pageWith(const std::string& title, const std::string& control) {
  return "<html><head><title>" + title + "</title><style>body{margin:0} #c{position:absolute;left:0;top:0;"
         "width:300px;height:60px}</style></head><body>" + control + "</body></html>";
}

class KeysGtk : public MainWindowOnWebKit {
 protected:
  // Keys travel through the X server; each wait lets them arrive.
  KeysGtk() : MainWindowOnWebKit(10) {
    server.addPage("/search.html", pageWith("Search", "<form action=\"/found.html\"><input id=\"c\" name=\"q\" "
                                                   "onfocus=\"document.title='focused'\"></form>"));
    server.addPage("/found.html?q=velmora", "<html><head><title>Found</title></head><body>found</body></html>");
    server.addPage("/notes.html",
                   pageWith("Notes", "<textarea id=\"c\" onfocus=\"document.title='focused'\" oninput=\"document.title=this.value.replace(/\\n/g,'|')\">"
                                     "</textarea>"));
    windows.velmora->setVisible(true);
    Gtk::Window& window = peer().window();
    window.present();
    EXPECT_TRUE(waitUntil("the keyboard focus on the main window", [&] { return window.has_toplevel_focus(); }));
  }

  gtk::FormWindow& peer() { return dynamic_cast<gtk::FormWindow&>(*w().peer()); }

  // Types the address into the address box with real keys and confirms it with Enter.
  ::testing::AssertionResult typeAddress(const std::string& address) {
    w().Text1.SetFocus();
    if (auto r = waitUntil("the focus in the address box", [&] { return w().ActiveControl() == &w().Text1; }); !r)
      return r;
    testing::xTapKey(XK_a, {XK_Control_L});
    testing::xTapKey(XK_BackSpace);
    testing::xTypeText(address);
    testing::xTapKey(XK_Return);
    return ::testing::AssertionSuccess();
  }
  // A real click into the page's first control, which gives the view the keyboard focus.
  ::testing::AssertionResult clickIntoThePage() {
    int x = 0, y = 0;
    peer().window().get_window()->get_origin(x, y);
    testing::xPointerTo(x + 20, y + static_cast<int>(w().WebBrowser1->Top() / 15) + 20);
    testing::xPressButton(1);
    testing::xReleaseButton(1);
    return waitUntil("the focus in the page's control", [&] {
      return w().ActiveControl() == w().WebBrowser1.get() && w().WebBrowser1->LocationName() == "focused";
    });
  }
};

TEST_F(KeysGtk, EnterInTheAddressBoxGoesAndEnterOnThePageSubmitsItsForm) {
  ASSERT_TRUE(typeAddress(server.url("/search.html")));
  ASSERT_TRUE(waitForCaption("Search"));
  EXPECT_EQ(w().loadCount, 1);

  ASSERT_TRUE(clickIntoThePage());
  testing::xTypeText("velmora");
  testing::xTapKey(XK_Return);
  ASSERT_TRUE(waitForCaption("Found"));
  EXPECT_EQ(server.hits("/found.html?q=velmora"), 1);
  EXPECT_EQ(server.hits("/search.html"), 1);  // "go" did not take the Enter and load the box's text again
  EXPECT_EQ(w().Text1.Text(), server.url("/search.html"));
}

TEST_F(KeysGtk, EnterInATextAreaMakesANewLineAndEscAndBackspaceStayInThePage) {
  ASSERT_TRUE(typeAddress(server.url("/notes.html")));
  ASSERT_TRUE(waitForCaption("Notes"));
  ASSERT_TRUE(clickIntoThePage());
  testing::xTypeText("one");
  testing::xTapKey(XK_Return);
  testing::xTypeText("two");
  testing::xTapKey(XK_Escape);
  testing::xTapKey(XK_BackSpace);
  ASSERT_TRUE(waitUntil("two lines in the text area", [&] { return w().WebBrowser1->LocationName() == "one|tw"; }));
  EXPECT_EQ(w().ActiveControl(), w().WebBrowser1.get());
  EXPECT_EQ(server.hits("/notes.html"), 1);
  EXPECT_EQ(w().loadCount, 1);
}

TEST_F(KeysGtk, ShortcutsWorkWithTheFocusOnThePageOrInTheAddressBox) {
  server.addPage("/one.html", pageWith("One", "<input id=\"c\" onfocus=\"document.title='focused'\">"));
  server.addPage("/two.html", pageWith("Two", "<input id=\"c\" onfocus=\"document.title='focused'\">"));
  server.add("/stalled.html", testing::LocalHttpServer::Response::stalled());
  ASSERT_TRUE(typeAddress(server.url("/one.html")));
  ASSERT_TRUE(waitForCaption("One"));
  // Refresh is enabled only by a tick that sees exactly one completed navigation.
  ASSERT_TRUE(waitUntil("refresh to be enabled", [&] { return w().aktual.Enabled(); }));
  ASSERT_TRUE(typeAddress(server.url("/two.html")));
  ASSERT_TRUE(waitForCaption("Two"));
  ASSERT_TRUE(waitUntil("back to be enabled", [&] { return w().zurueck.Enabled(); }));
  auto* view = WEBKIT_WEB_VIEW(w().WebBrowser1->nativeWidget());
  auto selectedAll = [&] { return w().ActiveControl() == &w().Text1 && w().Text1.SelStart() == 0 && w().Text1.SelLength() == w().Text1.length(); };
  auto showing = [&](const char* path) {
    return [&, path] { return w().WebBrowser1->LocationURL() == server.url(path) && !w().WebBrowser1->Busy(); };
  };
  auto zoomed = [&](double factor) { return [=] { return webkit_web_view_get_zoom_level(view) == factor; }; };
  int hitsBefore = 0;
  auto reloaded = [&] { return server.hits("/two.html") > hitsBefore && !w().WebBrowser1->Busy(); };
  auto always = [] { return true; };

  struct Case {
    const char* what;
    bool fromPage;  // else from the address box
    unsigned long keysym;
    std::initializer_list<unsigned long> modifiers;
    std::function<bool()> ready;  // the history timer enables back and forward within a tick
    std::function<bool()> done;
  };
  const Case cases[] = {
      {"Ctrl+L", true, XK_l, {XK_Control_L}, always, selectedAll},
      {"Alt+D", true, XK_d, {XK_Alt_L}, always, selectedAll},
      {"F6", true, XK_F6, {}, always, selectedAll},
      {"Alt+Left", true, XK_Left, {XK_Alt_L}, [&] { return w().zurueck.Enabled(); }, showing("/one.html")},
      {"Alt+Right", false, XK_Right, {XK_Alt_L}, [&] { return w().vor.Enabled(); }, showing("/two.html")},
      {"F5", true, XK_F5, {}, always, reloaded},
      {"Ctrl+R", false, XK_r, {XK_Control_L}, always, reloaded},
      {"Ctrl+Plus", true, XK_equal, {XK_Control_L}, always, zoomed(1.1)},
      {"Ctrl+Shift+Plus", false, XK_equal, {XK_Control_L, XK_Shift_L}, always, zoomed(1.25)},
      {"Ctrl+Minus", true, XK_minus, {XK_Control_L}, always, zoomed(1.1)},
      {"Ctrl+0", false, XK_0, {XK_Control_L}, always, zoomed(1.0)},
      {"Alt+Home", true, XK_Home, {XK_Alt_L}, always, [&] { return w().Caption() == "Velmora  -  Velmora Startseite"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(waitUntil("the page to be still", [&] { return !w().WebBrowser1->Busy() && c.ready(); }));
    if (c.fromPage) {
      if (w().WebBrowser1->LocationURL().starts_with(server.url("/"))) {
        ASSERT_TRUE(clickIntoThePage());
      } else {
        gtk_widget_grab_focus(GTK_WIDGET(view));
        ASSERT_TRUE(waitUntil("the focus on the page", [&] { return w().ActiveControl() == w().WebBrowser1.get(); }));
      }
    } else {
      w().Text1.SetFocus();
      ASSERT_TRUE(waitUntil("the focus in the address box", [&] { return w().ActiveControl() == &w().Text1; }));
    }
    hitsBefore = server.hits("/two.html");
    testing::xTapKey(c.keysym, c.modifiers);
    EXPECT_TRUE(waitUntil(c.what, c.done));
  }

  // Esc in the address box stops a page that is loading; the stop button's click sets the caption.
  ASSERT_TRUE(typeAddress(server.url("/stalled.html")));
  ASSERT_TRUE(waitUntil("the stalled page to load", [&] { return w().WebBrowser1->Busy() && server.hits("/stalled.html") == 1; }));
  testing::xTapKey(XK_Escape);
  EXPECT_TRUE(waitUntil("the load to stop", [&] { return !w().WebBrowser1->Busy(); }));
  EXPECT_EQ(w().Caption(), "Velmora  -  Velmora Startseite");
}

}  // namespace
}  // namespace velmora::mainwindow
