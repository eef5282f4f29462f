// What the WebKitGTK view makes of typed words and host names, real: WebKitGTK in a GTK window under
// the X server, HTTP and HTTPS servers of the test on the usual ports 80 and 443. The test runs in
// namespaces of its own (tests/support/local_names.py): the host names below are 127.0.0.1 there,
// nothing else can be reached, and the TLS library trusts only the test's certificate authority,
// whose certificate for those names the HTTPS server shows.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/html/Addresses.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/SeenEvent.h"
#include "platform/html/webkit/HttpsFirst.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "support/RunLoopUntil.h"

namespace velmora::html {
namespace {

constexpr const char* kSearchSite = "search.example.org";

std::string page(const std::string& title) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body></body></html>";
}

std::string certificates(const std::string& file) {
  const char* folder = std::getenv("VELMORA_LOCAL_CERTS");
  return std::string(folder ? folder : "") + "/" + file;
}

// A TLS port that takes connections and counts them, and either closes each at once (a server
// that speaks no TLS) or keeps it open without a word (one that never answers).
class MuteTlsPort {
 public:
  enum class Kind { ClosesAtOnce, NeverAnswers };

  explicit MuteTlsPort(Kind kind) : kind_(kind) {
    service_ = g_socket_service_new();
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 443);
    g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                                  nullptr, nullptr, nullptr);
    g_object_unref(address);
    g_object_unref(loopback);
    g_signal_connect(service_, "incoming", G_CALLBACK(incoming), this);
    g_socket_service_start(service_);
  }
  ~MuteTlsPort() {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    for (GSocketConnection* held : held_) g_object_unref(held);
    g_object_unref(service_);
  }
  MuteTlsPort(const MuteTlsPort&) = delete;
  MuteTlsPort& operator=(const MuteTlsPort&) = delete;

  int connections() const { return connections_; }

 private:
  static gboolean incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* self = static_cast<MuteTlsPort*>(data);
    ++self->connections_;
    if (self->kind_ == Kind::NeverAnswers)
      self->held_.push_back(G_SOCKET_CONNECTION(g_object_ref(connection)));
    else
      g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }

  Kind kind_;
  GSocketService* service_ = nullptr;
  int connections_ = 0;
  std::vector<GSocketConnection*> held_;
};

class TypedAddressViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<WebKitHtmlView>(form, "WebBrowser1");
    view->setSearchSite(kSearchSite);
    view->onNavigateComplete2 = [this] { seen.push_back({"NavigateComplete2", view->LocationURL(), view->LocationName()}); };
    view->onDocumentComplete = [this] { seen.push_back({"DocumentComplete", view->LocationURL(), view->LocationName()}); };
    view->onQuestion = [this](const Question& question) {
      if (std::holds_alternative<CertificateProblem>(question.what())) ++certificateQuestions;
      question.answer(false);
    };
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), static_cast<GtkWidget*>(view->nativeWidget()));
    gtk_widget_show_all(window);
  }
  void TearDown() override {
    view.reset();
    gtk_widget_destroy(window);
  }

  // Navigates and waits for the page's two events.
  ::testing::AssertionResult load(const std::string& typed) {
    seen.clear();
    view->Navigate(typed);
    if (testing::runLoopUntil([&] { return seen.size() >= 2; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no page for " << typed;
  }
  std::vector<Seen> shown(const std::string& url, const std::string& title) const {
    return {{"NavigateComplete2", url, title}, {"DocumentComplete", url, title}};
  }

  gtk::GlibEventLoop loop;
  forms::Application app{loop, nullptr};
  forms::Form form{app, "Velmora"};
  std::unique_ptr<WebKitHtmlView> view;
  GtkWidget* window = nullptr;
  std::vector<Seen> seen;
  int certificateQuestions = 0;
};

TEST_F(TypedAddressViewTest, TypedWordsGoToTheSearchSiteWithTheirQuery) {
  testing::LocalHttpServer secure(certificates("named.pem"), certificates("named.key"), 443);
  secure.addPage("/?q=wetter%20berlin", page("Suche: wetter berlin"));
  secure.addPage("/?q=example.org", page("Suche: example.org"));
  ASSERT_TRUE(load("wetter berlin"));
  EXPECT_EQ(seen, shown("https://search.example.org/?q=wetter%20berlin", "Suche: wetter berlin"));
  ASSERT_TRUE(load("?example.org"));
  EXPECT_EQ(seen, shown("https://search.example.org/?q=example.org", "Suche: example.org"));
}

TEST_F(TypedAddressViewTest, ATypedHostLoadsOverHttpsAndATypedHttpAddressIsNeverUpgraded) {
  testing::LocalHttpServer secure(certificates("named.pem"), certificates("named.key"), 443);
  testing::LocalHttpServer plain(80);
  secure.addPage("/", page("Verschl\xC3\xBCsselt"));
  plain.addPage("/", page("Klartext"));
  ASSERT_TRUE(load("www.example.org"));
  EXPECT_EQ(seen, shown("https://www.example.org/", "Verschl\xC3\xBCsselt"));
  EXPECT_TRUE(view->Encrypted());
  ASSERT_TRUE(load("http://www.example.org/"));
  EXPECT_EQ(seen, shown("http://www.example.org/", "Klartext"));
  EXPECT_FALSE(view->Encrypted());
  EXPECT_EQ(secure.hits("/"), 1);
  EXPECT_EQ(plain.hits("/"), 1);
}

// How a host that speaks only plain HTTP fails over https://.
enum class PlainOnly { Refuses, ClosesAtOnce, NeverAnswers };

void PrintTo(PlainOnly kind, std::ostream* os) {
  *os << (kind == PlainOnly::Refuses ? "Refuses" : kind == PlainOnly::ClosesAtOnce ? "ClosesAtOnce" : "NeverAnswers");
}

class TypedAddressFallbackTest : public TypedAddressViewTest, public ::testing::WithParamInterface<PlainOnly> {};

TEST_P(TypedAddressFallbackTest, AHostWithoutTlsLoadsOverHttpAtOnceAndIsRememberedForTheRun) {
  std::optional<MuteTlsPort> tls;
  if (GetParam() == PlainOnly::ClosesAtOnce) tls.emplace(MuteTlsPort::Kind::ClosesAtOnce);
  if (GetParam() == PlainOnly::NeverAnswers) tls.emplace(MuteTlsPort::Kind::NeverAnswers);
  testing::LocalHttpServer plain(80);
  plain.addPage("/", page("Klartext"));
  plain.addPage("/weiter", page("Weiter"));

  // The failed attempt shows nothing: the first page the window learns of is the plain one.
  ASSERT_TRUE(load("plain.example.org"));
  EXPECT_EQ(seen, shown("http://plain.example.org/", "Klartext"));
  const int tried = tls ? tls->connections() : 0;
  if (tls) {
    EXPECT_GT(tried, 0);
  }
  // Once known, the host is not tried over https:// again.
  ASSERT_TRUE(load("plain.example.org/weiter"));
  EXPECT_EQ(seen, shown("http://plain.example.org/weiter", "Weiter"));
  if (tls) {
    EXPECT_EQ(tls->connections(), tried);
  }
  EXPECT_EQ(plain.hits("/"), 1);
}

INSTANTIATE_TEST_SUITE_P(Hosts, TypedAddressFallbackTest,
                         ::testing::Values(PlainOnly::Refuses, PlainOnly::ClosesAtOnce, PlainOnly::NeverAnswers),
                         [](const auto& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

TEST_F(TypedAddressViewTest, ACertificateProblemIsAskedAboutAndNeverFallsBack) {
  testing::LocalHttpServer secure(certificates("selfsigned.pem"), certificates("selfsigned.key"), 443);
  testing::LocalHttpServer plain(80);
  secure.addPage("/", page("Selbst signiert"));
  plain.addPage("/", page("Klartext"));
  ASSERT_TRUE(load("www.example.org"));
  EXPECT_EQ(seen, shown(kCancelledPageUri, kCancelledPageTitle));
  EXPECT_EQ(certificateQuestions, 1);
  EXPECT_EQ(plain.hits("/"), 0);
}

// Which failures of the https:// try mean that no TLS connection could be made, as WebKit reports them.
TEST(HttpsFirstFailures, OnlyAFailureToMakeATlsConnectionFallsBack) {
  struct Row {
    GQuark domain;
    int code;
    bool fallsBack;
  };
  const Row rows[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, true},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, true},  // a reset
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, true},
      {G_TLS_ERROR, G_TLS_ERROR_NOT_TLS, true},
      {G_TLS_ERROR, G_TLS_ERROR_MISC, true},  // plain HTTP spoken on the TLS port
      {G_TLS_ERROR, G_TLS_ERROR_EOF, true},
      {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, true},
      // TLS was spoken, or could never be: http:// is no way out.
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, false},
      {G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED, false},
      {G_TLS_ERROR, G_TLS_ERROR_UNAVAILABLE, false},
      // The name does not resolve, the network cannot be reached, or the user stopped the load.
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, false},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, false},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, false},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, false},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, false},
  };
  for (const auto& row : rows) {
    GError* error = g_error_new_literal(row.domain, row.code, "x");
    SCOPED_TRACE(std::string(g_quark_to_string(row.domain)) + " " + std::to_string(row.code));
    EXPECT_EQ(HttpsFirst::noTlsConnection(error), row.fallsBack);
    g_error_free(error);
  }
}

}  // namespace
}  // namespace velmora::html
