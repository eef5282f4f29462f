// A run that keeps no saved data (this test program's web context keeps none, as --private's does)
// neither fills a login form nor asks about a login sent, even when it is handed a keeper: the
// real WebKitGTK view with the program's part in the page's process, a page over HTTPS from
// 127.0.0.1, and a keyring in memory that counts every call, since none may reach it.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/LoginKeeper.h"
#include "platform/html/LoginPages.h"
#include "platform/html/TestCertificates.h"
#include "platform/html/webkit/WebContext.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "platform/profile/NeverSaveSites.h"
#include "support/RunLoopUntil.h"
#include "support/ScratchFolder.h"

namespace velmora::html {
namespace {

TEST(FormLoginsPrivateRun, NothingIsFilledAskedOrKept) {
  ASSERT_TRUE(webkit_web_context_is_ephemeral(sharedWebContext()));
  const testing::Certificates certificates;
  ASSERT_TRUE(certificates.made());
  certificates.trustIn(sharedWebContext(), "server");
  testing::LocalHttpServer server(certificates.pem("server"), certificates.key("server"));
  server.addPage("/login", testing::loginPage());
  server.addPage("/welcome", testing::welcomePage());
  const std::string origin = "https://127.0.0.1:" + std::to_string(server.port());

  gtk::GlibEventLoop loop;
  forms::Application app{loop, nullptr};
  forms::Form form{app, "Velmora"};
  testing::MemoryPasswords memory;
  memory.logins.push_back({origin, origin, "anna", "user", "pw", "geheim"});
  testing::CountingPasswords counting(memory);
  const testing::ScratchFolder profileFolder;
  profile::NeverSaveSites never(loop, profileFolder.path().string());
  LoginKeeper keeper(counting, never);
  WebKitHtmlView view(form, "WebBrowser1", &keeper);
  int documents = 0;
  int questions = 0;
  view.onDocumentComplete = [&] { ++documents; };
  view.onQuestion = [&](const Question& question) {
    ++questions;
    question.answer(true);
  };
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), static_cast<GtkWidget*>(view.nativeWidget()));
  gtk_widget_show_all(window);
  auto* widget = static_cast<WebKitWebView*>(view.nativeWidget());

  view.Navigate(origin + "/login");
  ASSERT_TRUE(testing::runLoopUntil([&] { return documents == 1; }));
  // The page's request for its logins was answered before its load was reported complete.
  EXPECT_EQ(testing::runScript(widget, "user.value + '|' + pw.value"), "|");
  ASSERT_EQ(testing::runScript(widget, testing::sendLogin("bert", "privat")), "sent");
  ASSERT_TRUE(testing::runLoopUntil([&] { return documents == 2 && view.LocationName() == "Willkommen"; }));
  // The page that the form loaded has committed: a question would have been put by now.
  EXPECT_EQ(server.posts("/welcome"), 1);
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(counting.finds, 0);
  EXPECT_EQ(counting.stores, 0);
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace velmora::html
