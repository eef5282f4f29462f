// Find in page and printing in the main window on the real GTK peers and the real WebKitGTK view,
// with a page served from 127.0.0.1 and keys through the X server (XTest): the count of matches,
// next, previous and wrapping, a text that is not there, Esc giving the page the keyboard with the
// match selected; and the page printed to a PDF file by WebKit's print operation, read back with
// pdftotext. MainWindowOnWebKit says what is faked.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "mainwindow/MainWindowOnWebKit.h"
#include "platform/gtk/FormWindow.h"
#include "platform/html/webkit/PagePrint.h"
#include "support/ScratchFolder.h"
#include "support/XInput.h"

namespace velmora::mainwindow {
namespace {

class PageToolsGtk : public MainWindowOnWebKit {
 protected:
  PageToolsGtk() : MainWindowOnWebKit(10) {
    server.addPage("/fruit.html",
                   "<html><head><meta charset=\"utf-8\"><title>Obst</title></head><body><p>Ein Apfel am Baum.</p>"
                   "<p>Zwei APFEL im Korb.</p><p>Drei apfelgr\xC3\xBCne Birnen.</p></body></html>");
    windows.velmora->setVisible(true);
    Gtk::Window& window = dynamic_cast<gtk::FormWindow&>(*w().peer()).window();
    window.present();
    EXPECT_TRUE(waitUntil("the keyboard focus on the main window", [&] { return window.has_toplevel_focus(); }));
  }

  ::testing::AssertionResult open(const std::string& path, const std::string& title) {
    w().Text1.setText(server.url(path));
    w().Command1.userPushed();
    return waitForCaption(title);
  }
  WebKitWebView* page() { return WEBKIT_WEB_VIEW(w().WebBrowser1->nativeWidget()); }
  // What the page's script says, as text.
  std::string evaluate(const char* script) {
    struct Answer {
      bool done = false;
      std::string text;
    } answer;
    webkit_web_view_evaluate_javascript(
        page(), script, -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* a = static_cast<Answer*>(data);
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
            char* text = jsc_value_to_string(value);
            a->text = text;
            g_free(text);
            g_object_unref(value);
          }
          a->done = true;
        },
        &answer);
    EXPECT_TRUE(waitUntil("the page's answer", [&] { return answer.done; }));
    return answer.text;
  }
  ::testing::AssertionResult resultIs(const std::string& text) {
    auto r = waitUntil(("the find box to say " + text).c_str(), [&] { return w().findBox.findResult.Caption() == text; });
    if (!r) r << " (it says \"" << w().findBox.findResult.Caption() << "\")";
    return r;
  }
};

TEST_F(PageToolsGtk, FindsAWordThreeTimesGoesFromMatchToMatchAndLeavesTheLastOneSelected) {
  ASSERT_TRUE(open("/fruit.html", "Obst"));
  testing::xTapKey(XK_f, {XK_Control_L});
  ASSERT_TRUE(waitUntil("the focus in the find box", [&] { return w().ActiveControl() == &w().findBox.findText; }));
  testing::xTypeText("apfel");
  ASSERT_TRUE(resultIs("1 von 3"));
  EXPECT_EQ(evaluate("getSelection().toString()"), "Apfel");

  struct Step {
    unsigned long keysym;
    bool shift;
    const char* result;
    const char* selected;  // the match as the page writes it
  };
  const Step steps[] = {
      {XK_Return, false, "2 von 3", "APFEL"},  {XK_F3, false, "3 von 3", "apfel"},
      {XK_F3, false, "1 von 3", "Apfel"},      {XK_Return, true, "3 von 3", "apfel"},
      {XK_F3, true, "2 von 3", "APFEL"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.result);
    if (s.shift)
      testing::xTapKey(s.keysym, {XK_Shift_L});
    else
      testing::xTapKey(s.keysym);
    ASSERT_TRUE(resultIs(s.result));
    EXPECT_EQ(evaluate("getSelection().toString()"), s.selected);
  }

  testing::xTapKey(XK_Escape);
  ASSERT_TRUE(waitUntil("the box to close and the page to have the keyboard", [&] {
    return !w().findBox.isOpen() && w().ActiveControl() == w().WebBrowser1.get() &&
           gtk_widget_has_focus(GTK_WIDGET(page()));
  }));
  EXPECT_EQ(evaluate("getSelection().toString()"), "APFEL");
  EXPECT_TRUE(w().Text2.Visible());

  // The box opens again with its text searched again and selected, so that typing replaces it: here
  // with a text that is not on the page.
  testing::xTapKey(XK_f, {XK_Control_L});
  ASSERT_TRUE(resultIs("1 von 3"));
  testing::xTypeText("Pflaume");
  ASSERT_TRUE(resultIs("nicht gefunden"));
  EXPECT_EQ(w().findBox.findText.Text(), "Pflaume");
}

TEST_F(PageToolsGtk, PrintsThePageToAPdfFile) {
  ASSERT_TRUE(open("/fruit.html", "Obst"));
  testing::ScratchFolder folder;
  const std::filesystem::path pdf = folder / "Obst.pdf";
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  bool finished = false;
  std::string failure;
  w().WebBrowser1->onPrintFailed = [&](const std::string& reason) { failure = reason; };
  dynamic_cast<html::WebKitHtmlView&>(*w().WebBrowser1).printer().printWith(settings, [&] { finished = true; });
  g_object_unref(settings);
  ASSERT_TRUE(waitUntil("the print job to end", [&] { return finished; }));
  EXPECT_EQ(failure, "");
  ASSERT_TRUE(std::filesystem::exists(pdf));

  std::string text;
  const std::string command = "pdftotext -enc UTF-8 '" + pdf.string() + "' -";
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(out);
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), out.get())) > 0;) text.append(buffer.data(), n);
  EXPECT_NE(text.find("Ein Apfel am Baum."), std::string::npos) << text;
  EXPECT_NE(text.find("Zwei APFEL im Korb."), std::string::npos) << text;
}

}  // namespace
}  // namespace velmora::mainwindow
