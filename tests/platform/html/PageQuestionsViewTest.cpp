// The questions a page puts to the user, on the real WebKitGTK view: certificates that WebKit
// cannot trust (made at test time by make_certs.py and served over real HTTPS on 127.0.0.1), a
// page's requests for permissions, and a form's data that a reload or a step through the history
// would send again. The user's answers are given by the test's handlers of the view's questions,
// or, where the answers are remembered, by the program's own PageQuestions with the forms
// runtime's choice handler standing in for the message box. The server counts what reaches it.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/PageQuestions.h"
#include "platform/html/Addresses.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/RealViewTest.h"
#include "platform/html/TestCertificates.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "platform/shell/RecordingShell.h"
#include "support/ScratchFolder.h"

namespace velmora::html {
namespace {

std::string page(const std::string& title, const std::string& body = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body +
         "</body></html>";
}

// A page that, when clicked anywhere, sets its title to what the promise gives, or to the name of its
// failure. Some requests count only when the user caused them.
std::string titleOnClick(const std::string& promise) {
  return "<div style=\"position:fixed;inset:0\" onclick=\"" + promise +
         ".then(r => { document.title = String(r); }, e => { document.title = e.name || String(e.code); })\">"
         "</div>";
}

class PageQuestionsViewTest : public testing::RealViewTest {
 protected:
  void SetUp() override {
    RealViewTest::SetUp();
    view->onDocumentComplete = [this] { ++documents; };
  }

  // Answers the page's questions of one kind with the handler; every other question is told no.
  template <class Kind>
  void answerWith(std::function<bool(const Kind&)> handler) {
    view->onQuestion = [handler](const Question& question) {
      const Kind* asked = std::get_if<Kind>(&question.what());
      question.answer(asked && handler(*asked));
    };
  }

  // Loads the address and waits until its document is complete.
  ::testing::AssertionResult load(const std::string& address) {
    const int before = documents;
    view->Navigate(address);
    return waitUntil([&] { return documents > before; });
  }
  ::testing::AssertionResult titleBecomes(const std::string& title) {
    return waitUntil([&] { return view->LocationName() == title; });
  }
  int documents = 0;
};

// --- certificates ---

// Made once, by the first test that needs them.
const testing::Certificates& testCertificates() {
  static const testing::Certificates made;
  return made;
}

struct CertificateRow {
  const char* name;  // of the certificate, as make_certs.py names it
  CertificateFault fault;
  std::string subject;
};

void PrintTo(const CertificateRow& row, std::ostream* os) { *os << row.name; }

class CertificateTest : public PageQuestionsViewTest, public ::testing::WithParamInterface<CertificateRow> {
 protected:
  void SetUp() override {
    PageQuestionsViewTest::SetUp();
    ASSERT_TRUE(certificates.made());
    server = std::make_unique<testing::LocalHttpServer>(certificates.pem(GetParam().name),
                                                        certificates.key(GetParam().name));
    server->addPage("/", page("Geschützt"));
    server->addPage("/weiter", page("Weiter"));
    answerWith<CertificateProblem>([this](const CertificateProblem& problem) {
      problems.push_back(problem);
      return answer;
    });
  }

  const testing::Certificates& certificates = testCertificates();
  std::unique_ptr<testing::LocalHttpServer> server;
  std::vector<CertificateProblem> problems;
  bool answer = false;
};

TEST_P(CertificateTest, NoEndsOnTheCancelledPageWithoutARequestAndTellsWhatIsWrong) {
  const CertificateRow& row = GetParam();
  ASSERT_TRUE(load(server->url("/")));
  EXPECT_EQ(view->LocationURL(), kCancelledPageUri);
  EXPECT_EQ(server->hits("/"), 0);
  ASSERT_EQ(problems.size(), 1u);
  const CertificateProblem& problem = problems[0];
  EXPECT_EQ(problem.host, "127.0.0.1");
  EXPECT_NE(std::find(problem.faults.begin(), problem.faults.end(), row.fault), problem.faults.end());
  EXPECT_TRUE(problem.mayConnectAnyway);
  EXPECT_EQ(problem.subject, row.subject);
  EXPECT_FALSE(problem.issuer.empty());
  EXPECT_LT(problem.validFrom, problem.validUntil);
  EXPECT_EQ(problem.sha256, certificates.fingerprint(row.name));
  EXPECT_EQ(problem.sha256.size(), 32u * 3 - 1);

  // Told no, the view asks again at the next load of the address.
  ASSERT_TRUE(load(server->url("/")));
  EXPECT_EQ(view->LocationURL(), kCancelledPageUri);
  EXPECT_EQ(problems.size(), 2u);
  EXPECT_EQ(server->hits("/"), 0);
}

TEST_P(CertificateTest, YesLoadsThePageAndLaterLoadsOfTheHostAskNothing) {
  answer = true;
  ASSERT_TRUE(load(server->url("/")));
  ASSERT_TRUE(titleBecomes("Geschützt"));
  EXPECT_EQ(view->LocationURL(), server->url("/"));
  EXPECT_EQ(server->hits("/"), 1);
  ASSERT_TRUE(load(server->url("/weiter")));
  EXPECT_EQ(view->LocationName(), "Weiter");
  EXPECT_EQ(problems.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, CertificateTest,
    ::testing::Values(CertificateRow{"selfsigned", CertificateFault::UnknownIssuer, "CN=localhost"},
                      CertificateRow{"expired", CertificateFault::Expired, "CN=localhost"},
                      CertificateRow{"wronghost", CertificateFault::WrongHost, "CN=other.invalid"}),
    [](const auto& info) { return std::string(info.param.name); });

// The user may leave while being asked: a newer navigation wins, and the old answer loads nothing.
TEST_F(PageQuestionsViewTest, AnAnswerGivenAfterANewerNavigationLoadsNothing) {
  const testing::Certificates& certificates = testCertificates();
  ASSERT_TRUE(certificates.made());
  testing::LocalHttpServer secure(certificates.pem("selfsigned"), certificates.key("selfsigned"));
  secure.addPage("/", page("Geschützt"));
  testing::LocalHttpServer plain;
  plain.addPage("/", page("Anderswo"));
  answerWith<CertificateProblem>([&](const CertificateProblem&) {
    view->Navigate(plain.url("/"));
    return true;
  });
  view->Navigate(secure.url("/"));
  ASSERT_TRUE(titleBecomes("Anderswo"));
  ASSERT_TRUE(load(plain.url("/")));  // one more round through the loop: nothing else comes
  EXPECT_EQ(secure.hits("/"), 0);
  EXPECT_EQ(view->LocationName(), "Anderswo");
}

// Each answer belongs to its own question. A second certificate failure while the first box is
// open (the user, or a later start of the program, asks for another address) neither takes the
// first answer for itself nor is lost: the first answer loads nothing, and the second is asked.
TEST_F(PageQuestionsViewTest, EachCertificateAnswerActsOnlyForItsOwnLoad) {
  const testing::Certificates& certificates = testCertificates();
  ASSERT_TRUE(certificates.made());
  testing::LocalHttpServer first(certificates.pem("selfsigned"), certificates.key("selfsigned"));
  testing::LocalHttpServer second(certificates.pem("expired"), certificates.key("expired"));
  first.addPage("/", page("Erste"));
  second.addPage("/", page("Zweite"));
  std::vector<std::string> asked;  // the fingerprints of the certificates asked about
  answerWith<CertificateProblem>([&](const CertificateProblem& problem) {
    asked.push_back(problem.sha256);
    if (asked.size() > 1) return false;
    view->Navigate(second.url("/"));
    EXPECT_TRUE(waitUntil([&] { return !view->Busy(); })) << "the second load fails while the box is open";
    return true;
  });
  view->Navigate(first.url("/"));
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 2 && view->LocationURL() == kCancelledPageUri; }));
  EXPECT_EQ(asked, (std::vector<std::string>{certificates.fingerprint("selfsigned"), certificates.fingerprint("expired")}));
  ASSERT_TRUE(load(second.url("/")));  // one more round through the loop: nothing else comes
  EXPECT_EQ(first.hits("/"), 0);
  EXPECT_EQ(view->LocationURL(), kCancelledPageUri);
}

// --- permissions ---

struct PermissionRow {
  const char* name;
  std::string script;  // a promise whose outcome becomes the page's title
  Permission kind;
  std::string allowedTitle;
  std::string refusedTitle;
};

void PrintTo(const PermissionRow& row, std::ostream* os) { *os << row.name; }

class PermissionTest : public PageQuestionsViewTest, public ::testing::WithParamInterface<PermissionRow> {
 protected:
  void SetUp() override {
    PageQuestionsViewTest::SetUp();
    // Cameras and microphones that WebKit makes up, so that a page finds some to ask for.
    webkit_settings_set_enable_mock_capture_devices(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view->nativeWidget())), TRUE);
    for (auto& server : servers) server.addPage("/ask", page("Fragt", titleOnClick(GetParam().script)));
    answerWith<PermissionRequest>([this](const PermissionRequest& request) {
      requests.push_back(request);
      return answer;
    });
  }

  // One site for each answer: WebKit keeps what a site was told for the pages it loads later.
  testing::LocalHttpServer servers[2];
  std::vector<PermissionRequest> requests;
  bool answer = false;
};

TEST_P(PermissionTest, ThePageReadsBackTheAnswerToItsSitesQuestion) {
  const PermissionRow& row = GetParam();
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    const testing::LocalHttpServer& server = servers[yes ? 0 : 1];
    requests.clear();
    answer = yes;
    ASSERT_TRUE(load(server.url("/ask")));
    clickInTheView();
    ASSERT_TRUE(titleBecomes(yes ? row.allowedTitle : row.refusedTitle));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, row.kind);
    EXPECT_EQ(requests[0].host, "127.0.0.1");
    EXPECT_EQ(requests[0].site, "http://127.0.0.1:" + std::to_string(server.port()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PermissionTest,
    ::testing::Values(
        // Allowed, the location is asked of the system, which has none to give here (code 2).
        PermissionRow{"Location",
                      "new Promise((ok, fail) => navigator.geolocation.getCurrentPosition(ok, fail))",
                      Permission::Location, "2", "1"},
        PermissionRow{"Camera", "navigator.mediaDevices.getUserMedia({video: true}).then(s => 'Kamera')",
                      Permission::Camera, "Kamera", "NotAllowedError"},
        PermissionRow{"Microphone", "navigator.mediaDevices.getUserMedia({audio: true}).then(s => 'Mikrofon')",
                      Permission::Microphone, "Mikrofon", "NotAllowedError"},
        PermissionRow{"CameraAndMicrophone",
                      "navigator.mediaDevices.getUserMedia({audio: true, video: true}).then(s => 'beides')",
                      Permission::CameraAndMicrophone, "beides", "NotAllowedError"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the program's own answers: a site that was told no is not asked again in this run, however
// often its pages ask; another site is asked for itself, and once allowed is not asked again.
TEST_F(PageQuestionsViewTest, ASiteIsAskedOncePerRunAndEachSiteForItself) {
  shell::RecordingShell shell;
  app::ExternalLinks links(app, shell, [](const mail::MailtoLink&) {});
  app::PageQuestions questions(app, links);
  questions.answerFor(*view);
  std::vector<std::string> asked;
  int answer = 1;  // no
  app.setChoiceHandler([&](const std::string& text, const std::vector<std::string>&, int) {
    asked.push_back(text);
    return answer;
  });
  testing::LocalHttpServer server;
  testing::LocalHttpServer other;
  // Asks for the location twice; each answer is the code of the failure: 1 refused, 2 allowed but
  // unknown (the system has none to give here).
  const std::string where = "new Promise(ok => navigator.geolocation.getCurrentPosition(ok, e => ok(e.code)))";
  const std::string twice = titleOnClick(where + ".then(first => " + where + ".then(second => first + ',' + second))");
  server.addPage("/ask", page("Fragt", twice));
  other.addPage("/ask", page("Fragt", titleOnClick(where)));

  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(load(server.url("/ask")));
    clickInTheView();
    ASSERT_TRUE(titleBecomes("1,1"));
  }
  EXPECT_EQ(asked, std::vector<std::string>{"Die Seite 127.0.0.1 möchte Ihren Standort erfahren. Erlauben?"});

  answer = 0;  // yes
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(load(other.url("/ask")));
    clickInTheView();
    ASSERT_TRUE(titleBecomes("2"));
  }
  EXPECT_EQ(asked.size(), 2u);
}

// --- a form's data sent again ---

class FormResendTest : public PageQuestionsViewTest {
 protected:
  void SetUp() override {
    PageQuestionsViewTest::SetUp();
    server.addPage("/form", page("Formular", "<form method=\"post\" action=\"/ordered\"><input name=\"menge\" "
                                             "value=\"2\"></form><script>addEventListener('load', () => "
                                             "document.forms[0].submit());</script>"));
    server.addPage("/ordered", page("Bestellt"));
    // WebKit keeps recent pages in memory and shows them again without a request; a page it no
    // longer holds must be fetched again, and for a form's answer that sends the data again.
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view->nativeWidget())), FALSE);
    server.addPage("/after", page("Danach"));
    server.addPage("/plain", page("Ohne Formular"));
    answerWith<FormResend>([this](const FormResend& resend) {
      asked.push_back(resend.address);
      return answer;
    });
  }
  // The form sends itself as its page loads; its answer is the page shown.
  void order() {
    view->Navigate(server.url("/form"));
    ASSERT_TRUE(waitUntil([&] { return view->LocationName() == "Bestellt" && !view->Busy(); }));
    ASSERT_EQ(server.posts("/ordered"), 1);
  }
  // Gives a command and waits until the question has been answered and the view has settled.
  ::testing::AssertionResult commandAnswered(const std::function<void()>& command, std::size_t questions) {
    command();
    return waitUntil([&] { return asked.size() >= questions && !view->Busy(); });
  }

  testing::LocalHttpServer server;
  std::vector<std::string> asked;
  bool answer = false;
};

// Reloading the form's answer, and stepping back onto it from a later page: both ask, no sends
// nothing and leaves the page and the place in the history, yes sends the form again.
struct ResendRow {
  const char* name;
  const char* later;             // a page loaded after the form's answer, or none
  void (HtmlView::*command)();
  const char* pathAfterNo;
  const char* titleAfterNo;
};

void PrintTo(const ResendRow& row, std::ostream* os) { *os << row.name; }

class FormResendCommandTest : public FormResendTest, public ::testing::WithParamInterface<ResendRow> {};

TEST_P(FormResendCommandTest, AsksAndNoSendsNothingWhileYesSendsTheFormAgain) {
  const ResendRow& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(order());
  if (row.later) {
    ASSERT_TRUE(load(server.url(row.later)));
  }
  ASSERT_TRUE(commandAnswered([&] { (view.get()->*row.command)(); }, 1));
  EXPECT_EQ(asked, std::vector<std::string>{server.url("/ordered")});
  EXPECT_EQ(server.posts("/ordered"), 1);
  EXPECT_EQ(view->LocationURL(), server.url(row.pathAfterNo));
  EXPECT_EQ(view->LocationName(), row.titleAfterNo);

  answer = true;
  const int before = documents;
  (view.get()->*row.command)();
  ASSERT_TRUE(waitUntil([&] { return documents > before; }));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(server.posts("/ordered"), 2);
  EXPECT_EQ(view->LocationName(), "Bestellt");
}

INSTANTIATE_TEST_SUITE_P(Commands, FormResendCommandTest,
                         ::testing::Values(ResendRow{"Reload", nullptr, &HtmlView::Refresh, "/ordered", "Bestellt"},
                                           ResendRow{"Back", "/after", &HtmlView::GoBack, "/after", "Danach"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormResendTest, ForwardOntoAPageNoFormBroughtAsksNothing) {
  ASSERT_NO_FATAL_FAILURE(order());
  ASSERT_TRUE(load(server.url("/after")));
  answer = true;
  ASSERT_TRUE(commandAnswered([&] { view->GoBack(); }, 1));
  ASSERT_TRUE(waitUntil([&] { return view->LocationName() == "Bestellt"; }));
  const int before = documents;
  view->GoForward();
  ASSERT_TRUE(waitUntil([&] { return documents > before; }));
  EXPECT_EQ(view->LocationName(), "Danach");
  EXPECT_EQ(asked.size(), 1u);
}

// The view remembers which history entries a form's data brought only while the history holds
// them: an entry that a new page cuts off is let go.
TEST_F(FormResendTest, AFormsAnswerThatTheHistoryDropsIsNotKept) {
  ASSERT_TRUE(load(server.url("/plain")));
  ASSERT_NO_FATAL_FAILURE(order());
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(WEBKIT_WEB_VIEW(view->nativeWidget()));
  GObject* answer = G_OBJECT(webkit_back_forward_list_get_current_item(history));
  bool released = false;
  const GWeakNotify notify = [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; };
  g_object_weak_ref(answer, notify, &released);
  // Back, then a new page: it cuts the form's answer off ahead.
  view->GoBack();
  const bool back = waitUntil([&] { return view->LocationName() == "Ohne Formular" && !view->Busy(); });
  EXPECT_TRUE(back);
  EXPECT_TRUE(back && load(server.url("/after")));
  EXPECT_TRUE(back && waitUntil([&] { return released; }));
  if (!released) g_object_weak_unref(answer, notify, &released);
  EXPECT_TRUE(asked.empty());
}

TEST_F(FormResendTest, APageWithoutFormDataReloadsWithoutAQuestion) {
  ASSERT_TRUE(load(server.url("/plain")));
  const int before = documents;
  view->Refresh();
  ASSERT_TRUE(waitUntil([&] { return documents > before; }));
  EXPECT_EQ(server.hits("/plain"), 2);
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace velmora::html
