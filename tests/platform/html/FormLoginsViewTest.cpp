// The logins of web forms on the real WebKitGTK view, with the program's part in the page's process,
// a real gnome-keyring-daemon on a session bus of the test's own, and pages served over HTTPS (a
// certificate of the test's authority) and HTTP from 127.0.0.1. The site data is kept, as in a run
// that keeps it, in the run's own folders. The user's answers are given by the test's handler of the
// view's questions; a restart is a new view with a new keeper over a new connection to the keyring.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <X11/keysym.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
#include "platform/secrets/libsecret/SecretServiceFormPasswords.h"
#include "support/RunLoopUntil.h"
#include "support/ScratchFolder.h"
#include "support/XInput.h"
#include "support/smtp/ServerProcess.h"

namespace velmora::html {
namespace {

using testing::runScript;
using testing::sendLogin;

class FormLoginsViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One keyring for the process: libsecret keeps its first connection to the session bus.
    keyring = new testing::ServerProcess(testing::ServerProcess::script("../keyring/private_keyring.py"), {});
    const std::string bus = keyring->readLine();
    ASSERT_EQ(bus.rfind("BUS ", 0), 0u) << bus;
    g_setenv("DBUS_SESSION_BUS_ADDRESS", bus.substr(4).c_str(), TRUE);
  }
  static void TearDownTestSuite() {
    delete keyring;
    keyring = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(webkit_web_context_is_ephemeral(sharedWebContext())) << "the run must keep its site data";
    ASSERT_TRUE(certificates.made());
    certificates.trustIn(sharedWebContext(), "server");
    secure.addPage("/login", testing::loginPage());
    secure.addPage("/welcome", testing::welcomePage());
    other.addPage("/login", testing::loginPage());
    other.addPage("/welcome", testing::welcomePage());
    plain.addPage("/login", testing::loginPage());
    plain.addPage("/welcome", testing::welcomePage());
    start();
  }
  void TearDown() override { stop(); }

  // A start of the browser: its keeper, its list of sites never asked about, its view in a window.
  void start() {
    neverSaved = std::make_unique<profile::NeverSaveSites>(loop, profileFolder.path().string());
    keeper = std::make_unique<LoginKeeper>(counting, *neverSaved);
    view = std::make_unique<WebKitHtmlView>(form, "WebBrowser1", keeper.get());
    view->onDocumentComplete = [this] { ++documents; };
    view->onQuestion = [this](const Question& question) {
      const auto* saving = std::get_if<SavingPassword>(&question.what());
      if (!saving) return question.answer(false);
      asked.push_back(*saving);
      if (answer == Answer::Never) saving->never();
      question.answer(answer == Answer::Save);
    };
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    gtk_container_add(GTK_CONTAINER(window), static_cast<GtkWidget*>(view->nativeWidget()));
    gtk_widget_show_all(window);
  }
  void stop() {
    view.reset();
    if (window) gtk_widget_destroy(window);
    window = nullptr;
    keeper.reset();
    neverSaved.reset();
  }
  void restart() {
    stop();
    start();
  }

  ::testing::AssertionResult waitUntil(const std::function<bool()>& done) {
    if (testing::runLoopUntil(done)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "gave up waiting; the view is at " << view->LocationURL() << " \""
                                         << view->LocationName() << "\", asked " << asked.size() << " times";
  }
  ::testing::AssertionResult load(const std::string& address) {
    const int before = documents;
    view->Navigate(address);
    return waitUntil([&] { return documents > before; });
  }
  ::testing::AssertionResult titleBecomes(const std::string& title) {
    return waitUntil([&] { return view->LocationName() == title; });
  }
  WebKitWebView* widget() { return static_cast<WebKitWebView*>(view->nativeWidget()); }
  // Sends the login form of the page shown and waits for the page it loads.
  ::testing::AssertionResult send(const std::string& user, const std::string& password) {
    const int before = documents;
    if (runScript(widget(), sendLogin(user, password)) != "sent") return ::testing::AssertionFailure() << "not sent";
    return waitUntil([&] { return documents > before && view->LocationName() == "Willkommen"; });
  }
  // A real click into the user field, which gives it the keyboard focus; what it holds is selected,
  // so that typing replaces it.
  ::testing::AssertionResult focusUser() {
    gtk_window_present(GTK_WINDOW(window));
    if (auto r = waitUntil([&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(window)); }); !r) return r;
    testing::xClickMiddleOf(view->nativeWidget());
    if (auto r = waitUntil([&] { return runScript(widget(), "document.activeElement === user") == "true"; }); !r)
      return r;
    return runScript(widget(), "user.select(); 'ok'") == "ok" ? ::testing::AssertionSuccess()
                                                             : ::testing::AssertionFailure() << "not selected";
  }
  // Types into the user field, which has the focus, through the X server; each key waits for the
  // page to have seen the one before.
  ::testing::AssertionResult typeUser(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      testing::xTypeText(text.substr(i, 1));
      const std::string typed = text.substr(0, i + 1) + "|";
      if (auto seen = waitUntil([&] { return view->LocationName().rfind(typed, 0) == 0; }); !seen) return seen;
    }
    return ::testing::AssertionSuccess();
  }
  // What the login form of the page shown holds now, as "user|password".
  std::string fields() { return runScript(widget(), "user.value + '|' + pw.value").value_or("?"); }

  std::vector<secrets::FormLogin> kept(const std::string& origin) {
    std::optional<std::vector<secrets::FormLogin>> found;
    bool answered = false;
    secretService.find(origin, [&](std::optional<std::vector<secrets::FormLogin>> logins, const std::string&) {
      found = std::move(logins);
      answered = true;
    });
    EXPECT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(found.has_value()) << "the keyring did not answer";
    return found.value_or(std::vector<secrets::FormLogin>{});
  }
  void keepInKeyring(const secrets::FormLogin& login) {
    std::optional<bool> stored;
    secretService.store(login, [&](bool k) { stored = k; });
    ASSERT_TRUE(waitUntil([&] { return stored.has_value(); }));
    ASSERT_TRUE(*stored);
  }
  static std::string origin(const testing::LocalHttpServer& server, const char* scheme, const char* host) {
    return std::string(scheme) + "://" + host + ":" + std::to_string(server.port());
  }
  std::string secureOrigin() const { return origin(secure, "https", "127.0.0.1"); }
  std::string secureUrl(const std::string& path) const { return secureOrigin() + path; }

  static inline testing::ServerProcess* keyring = nullptr;
  const testing::Certificates certificates;
  testing::LocalHttpServer secure{certificates.pem("server"), certificates.key("server")};
  testing::LocalHttpServer other{certificates.pem("server"), certificates.key("server")};
  testing::LocalHttpServer plain;
  gtk::GlibEventLoop loop;
  forms::Application app{loop, nullptr};
  forms::Form form{app, "Velmora"};
  testing::ScratchFolder profileFolder;
  secrets::SecretServiceFormPasswords secretService;
  testing::CountingPasswords counting{secretService};
  std::unique_ptr<profile::NeverSaveSites> neverSaved;
  std::unique_ptr<LoginKeeper> keeper;
  std::unique_ptr<WebKitHtmlView> view;
  GtkWidget* window = nullptr;
  int documents = 0;
  enum class Answer { Save, NotNow, Never } answer = Answer::Save;
  std::vector<SavingPassword> asked;
};

TEST_F(FormLoginsViewTest, ASavedLoginIsFilledInAfterARestartAndAnotherKnownUserByTypingTheirName) {
  ASSERT_TRUE(load(secureUrl("/login")));
  EXPECT_EQ(fields(), "|");
  ASSERT_TRUE(send("anna", "geheim"));
  ASSERT_TRUE(waitUntil([&] { return counting.storesAnswered == 1; }));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].host, "127.0.0.1");
  EXPECT_EQ(asked[0].user, "anna");
  EXPECT_FALSE(asked[0].update);
  EXPECT_FALSE(asked[0].unencrypted);
  EXPECT_EQ(secure.posts("/welcome"), 1);
  const auto logins = kept(secureOrigin());
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].user, "anna");
  EXPECT_EQ(logins[0].password, "geheim");
  EXPECT_EQ(logins[0].action, secureOrigin());
  EXPECT_EQ(logins[0].userField, "user");
  EXPECT_EQ(logins[0].passwordField, "pw");

  keepInKeyring({secureOrigin(), secureOrigin(), "bert", "user", "pw", "bertspw"});
  restart();
  // Filled without a click, as typing would: the page's own handlers saw the values.
  ASSERT_TRUE(load(secureUrl("/login")));
  ASSERT_TRUE(waitUntil([&] { return view->LocationName() == "anna|geheim" || view->LocationName() == "bert|bertspw"; }));
  // Typing another known user's name fills that user's password.
  const std::string typed = view->LocationName().rfind("anna", 0) == 0 ? "bert" : "anna";
  const std::string expected = typed == "bert" ? "bert|bertspw" : "anna|geheim";
  ASSERT_TRUE(focusUser());
  ASSERT_TRUE(typeUser(typed));
  ASSERT_TRUE(titleBecomes(expected));
  // Sent as filled, nothing is asked: the login is known as it is.
  ASSERT_TRUE(send(typed, typed == "bert" ? "bertspw" : "geheim"));
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(FormLoginsViewTest, NeverIsKeptForTheSiteWhileAnotherSiteIsStillAsked) {
  answer = Answer::Never;
  ASSERT_TRUE(load(secureUrl("/login")));
  ASSERT_TRUE(send("anna", "geheim"));
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
  // Written at once, in the profile's folder: a later start still knows it.
  neverSaved->close();
  std::ifstream file(profileFolder / profile::kNeverSaveFile);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), secureOrigin() + "\n");
  restart();

  answer = Answer::NotNow;
  ASSERT_TRUE(load(secureUrl("/login")));
  ASSERT_TRUE(send("bert", "anders"));
  // Another site (another host and port) is asked; the first was not asked again before it.
  ASSERT_TRUE(load(origin(other, "https", "localhost") + "/login"));
  ASSERT_TRUE(send("anna", "geheim"));
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 2; }));
  EXPECT_EQ(asked[1].host, "localhost");
  EXPECT_EQ(counting.stores, 0);
  EXPECT_TRUE(kept(secureOrigin()).empty());
}

TEST_F(FormLoginsViewTest, ALoginFormInAFrameOfAnotherOriginIsNeitherFilledNorAskedAbout) {
  const std::string framed = origin(other, "https", "localhost");
  keepInKeyring({secureOrigin(), secureOrigin(), "anna", "user", "pw", "geheim"});
  keepInKeyring({framed, framed, "fritz", "user", "pw", "rahmen"});
  // The framed login form tells what it holds when asked, and sends itself when told to. The
  // page's own login form comes to be only after the frame has loaded, so the frame's form had its
  // answer before the page's form was even asked about.
  other.addPage("/framed", testing::loginPage("/welcome",
                                              "<script>addEventListener('message', e => {"
                                              "if (e.data === 'send') { user.value = 'fritz'; pw.value = 'neu';"
                                              "login.requestSubmit(); } else e.source.postMessage(user.value + '|' "
                                              "+ pw.value, '*'); });</script>"));
  secure.addPage("/outer", "<!DOCTYPE html><html><head><title>Rahmen</title></head><body>"
                           "<iframe id=\"inner\" src=\"" + framed + "/framed\"></iframe><script>"
                           "let loads = 0;"
                           "addEventListener('message', e => { document.title = 'frame:' + e.data; });"
                           "inner.onload = () => { if (++loads > 1) { document.title = 'frame sent'; return; }"
                           "document.body.insertAdjacentHTML('beforeend', "
                           "'<form id=\"login\" action=\"/welcome\"><input id=\"user\" name=\"user\">"
                           "<input id=\"pw\" type=\"password\" name=\"pw\"></form>'); };"
                           "</script></body></html>");
  ASSERT_TRUE(load(secureUrl("/outer")));
  ASSERT_TRUE(waitUntil([&] { return fields() == "anna|geheim"; }));
  ASSERT_EQ(runScript(widget(), "inner.contentWindow.postMessage('ask', '*'); 'asked'"), "asked");
  ASSERT_TRUE(titleBecomes("frame:|"));

  // A login the frame sends is not asked about: not at the next page, nor after it.
  ASSERT_EQ(runScript(widget(), "inner.contentWindow.postMessage('send', '*'); 'told'"), "told");
  ASSERT_TRUE(titleBecomes("frame sent"));
  EXPECT_EQ(other.posts("/welcome"), 1);
  answer = Answer::NotNow;
  ASSERT_TRUE(load(secureUrl("/login")));
  ASSERT_TRUE(titleBecomes("anna|geheim"));
  ASSERT_TRUE(send("carl", "eigen"));
  ASSERT_TRUE(waitUntil([&] { return !asked.empty(); }));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].user, "carl");
}

// A field the page filled itself keeps its value; the page's other login form, asked about after
// it, is filled, so the first form's answer has come by then.
TEST_F(FormLoginsViewTest, AFormThePageFilledItselfIsLeftAsItIs) {
  keepInKeyring({secureOrigin(), secureOrigin(), "anna", "user", "pw", "geheim"});
  secure.addPage("/two", "<!DOCTYPE html><html><head><title>Zwei</title></head><body>"
                         "<form action=\"/welcome\"><input id=\"u1\" name=\"user\" value=\"vorgabe\">"
                         "<input id=\"p1\" type=\"password\" name=\"pw\"></form>"
                         "<form action=\"/welcome\"><input id=\"u2\" name=\"user\">"
                         "<input id=\"p2\" type=\"password\" name=\"pw\"></form></body></html>");
  ASSERT_TRUE(load(secureUrl("/two")));
  ASSERT_TRUE(waitUntil([&] { return runScript(widget(), "u2.value + '|' + p2.value") == "anna|geheim"; }));
  EXPECT_EQ(runScript(widget(), "u1.value + '|' + p1.value"), "vorgabe|");
}

TEST_F(FormLoginsViewTest, APlainHttpPageIsNotFilledAndItsQuestionWarns) {
  const std::string plainOrigin = origin(plain, "http", "127.0.0.1");
  keepInKeyring({plainOrigin, plainOrigin, "anna", "user", "pw", "geheim"});
  ASSERT_TRUE(load(plainOrigin + "/login"));
  // The page's request for its logins was answered before the load was reported as complete.
  EXPECT_EQ(fields(), "|");
  answer = Answer::NotNow;
  ASSERT_TRUE(send("bert", "offen"));
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
  EXPECT_EQ(asked[0].user, "bert");
  EXPECT_TRUE(asked[0].unencrypted);
}

TEST_F(FormLoginsViewTest, AKnownUserWithAnotherPasswordIsAskedToUpdateIt) {
  keepInKeyring({secureOrigin(), secureOrigin(), "anna", "user", "pw", "alt"});
  ASSERT_TRUE(load(secureUrl("/login")));
  ASSERT_TRUE(titleBecomes("anna|alt"));
  ASSERT_TRUE(send("anna", "neu"));
  ASSERT_TRUE(waitUntil([&] { return counting.storesAnswered == 1; }));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].update);
  EXPECT_EQ(asked[0].user, "anna");
  const auto logins = kept(secureOrigin());
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].password, "neu");
}

// Everything the program and the page's processes log with every domain's debug messages on, on
// their standard output and error, holds no trace of the password.
TEST_F(FormLoginsViewTest, ThePasswordNeverReachesTheLog) {
  stop();
  g_setenv("G_MESSAGES_DEBUG", "all", TRUE);
  const testing::ScratchFolder logFolder;
  // GLib writes debug lines to standard output and the rest to standard error: both go to the file.
  const std::string logFile = (logFolder / "log").string();
  std::fflush(stdout);
  const int savedOut = dup(STDOUT_FILENO);
  const int savedErr = dup(STDERR_FILENO);
  const int captured = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(captured, 0);
  dup2(captured, STDOUT_FILENO);
  dup2(captured, STDERR_FILENO);
  close(captured);
  // The page's processes start with the view, and inherit this standard error.
  start();
  const std::string secret = "Xq7-unverwechselbar";
  ASSERT_TRUE(load(secureUrl("/login")));
  ASSERT_TRUE(send("anna", secret));
  ASSERT_TRUE(waitUntil([&] { return counting.storesAnswered == 1; }));
  restart();
  ASSERT_TRUE(load(secureUrl("/login")));
  ASSERT_TRUE(titleBecomes("anna|" + secret));
  ASSERT_TRUE(send("anna", secret + "2"));
  ASSERT_TRUE(waitUntil([&] { return counting.storesAnswered == 2; }));
  stop();
  std::fflush(stdout);
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedErr, STDERR_FILENO);
  close(savedOut);
  close(savedErr);
  g_unsetenv("G_MESSAGES_DEBUG");

  std::ifstream file(logFile);
  std::stringstream text;
  text << file.rdbuf();
  // The program said what it did with the logins, and the page's processes logged their debug lines.
  EXPECT_NE(text.str().find("logins: a login sent from " + secureOrigin()), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("WebKitWebProcess"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find(secret), std::string::npos) << text.str();
}

}  // namespace
}  // namespace velmora::html
