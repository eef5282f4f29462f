// What makes a form a login, which origin it belongs to, when a sent login is offered to be kept
// or updated, and when and with which login a form is filled: pure decisions, no page and no keyring.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/html/LoginForms.h"

namespace velmora::html {
namespace {

TEST(LoginForms, OriginIsSchemeHostAndPortExactly) {
  struct Row {
    const char* address;
    const char* origin;
  };
  const Row rows[] = {
      {"https://example.org/login?next=/", "https://example.org"},
      {"HTTPS://Example.ORG:443/", "https://example.org"},
      {"http://example.org:80", "http://example.org"},
      {"http://example.org:0080/x", "http://example.org"},
      {"https://example.org:8443/a#b", "https://example.org:8443"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://[::1]:4443/", "https://[::1]:4443"},
      {"https://[::1]/", "https://[::1]"},
      // The user's information in an address is never part of its origin.
      {"https://user:secret@example.org/", "https://example.org"},
      {"https://a@b@example.org:444/", "https://example.org:444"},
      // No origin worth keeping a login for.
      {"file:///home/u/login.html", ""},
      {"about:blank", ""},
      {"data:text/html,<form>", ""},
      {"velmora://start/", ""},
      {"https:///nohost", ""},
      {"https://example.org:port/", ""},
      {"example.org", ""},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(originOf(row.address), row.origin) << row.address;
  EXPECT_EQ(hostOfOrigin("https://example.org:8443"), "example.org");
  EXPECT_EQ(hostOfOrigin("https://[::1]"), "[::1]");
  EXPECT_EQ(hostOfOrigin("https://[::1]:4443"), "[::1]");
}

TEST(LoginForms, FindsTheUserAndTheNewPasswordOfAForm) {
  const FormField user{"text", "user", "anna"};
  const FormField email{"email", "mail", "anna@example.org"};
  const FormField search{"search", "q", "x"};
  const FormField hidden{"hidden", "token", "t"};
  const auto password = [](const char* value) { return FormField{"password", "pw", value}; };
  struct Row {
    const char* what;
    std::vector<FormField> fields;
    bool login;
    std::size_t userField, passwordField;
  };
  const Row rows[] = {
      {"login", {user, password("p")}, true, 0, 1},
      {"the last name field before the password", {user, email, hidden, password("p")}, true, 1, 3},
      {"a field after the password is no user field", {password("p"), user}, false, 0, 0},
      {"no password", {user, email}, false, 0, 0},
      {"a search box is no user field", {search, password("p")}, false, 0, 0},
      {"signing up: new and again", {user, password("n"), password("n")}, true, 0, 1},
      {"changing: old and new", {user, password("old"), password("new")}, true, 0, 2},
      {"changing: old, new and again", {user, password("old"), password("new"), password("new")}, true, 0, 2},
      {"four passwords are no login", {user, password("a"), password("b"), password("c"), password("d")}, false, 0, 0},
  };
  for (const Row& row : rows) {
    const auto shape = loginShape(row.fields);
    ASSERT_EQ(shape.has_value(), row.login) << row.what;
    if (!shape) continue;
    EXPECT_EQ(shape->userField, row.userField) << row.what;
    EXPECT_EQ(shape->passwordField, row.passwordField) << row.what;
  }
}

SentForm loginSent(const char* page, const char* frame, const char* action, const char* user, const char* password) {
  return SentForm{page, frame, action, {{"text", "login", user}, {"password", "secret", password}}};
}

TEST(LoginForms, ASentLoginIsOfferedUpdatedOrLeftAlone) {
  const std::vector<SavedLogin> known = {
      {"https://site.test", "https://site.test", "anna", "login", "secret", "old", 5}};
  const std::set<std::string> never = {"https://never.test"};
  struct Row {
    const char* what;
    SentForm form;
    SaveStep step;
    bool unencrypted;
  };
  const Row rows[] = {
      {"a new user", loginSent("https://site.test/in", "https://site.test/in", "https://site.test/go", "bert", "b"),
       SaveStep::Ask, false},
      {"a known user with another password",
       loginSent("https://site.test/in", "https://site.test/in", "", "anna", "new"), SaveStep::Update, false},
      {"a known user as kept", loginSent("https://site.test/in", "https://site.test/in", "", "anna", "old"),
       SaveStep::Used, false},
      {"the same host on another port is another site",
       loginSent("https://site.test:8443/", "https://site.test:8443/", "", "anna", "old"), SaveStep::Ask, false},
      {"a site the user said never for",
       loginSent("https://never.test/", "https://never.test/", "", "anna", "a"), SaveStep::Nothing, false},
      {"a frame of another origin",
       loginSent("https://site.test/", "https://other.test/login", "", "anna", "a"), SaveStep::Nothing, false},
      {"a page over plain HTTP", loginSent("http://site.test/", "http://site.test/", "", "anna", "a"), SaveStep::Ask,
       true},
      {"no user name", loginSent("https://site.test/", "https://site.test/", "", "", "a"), SaveStep::Nothing, false},
      {"no password", loginSent("https://site.test/", "https://site.test/", "", "bert", ""), SaveStep::Nothing, false},
      {"a page without an origin", loginSent("file:///tmp/in.html", "file:///tmp/in.html", "", "bert", "b"),
       SaveStep::Nothing, false},
  };
  for (const Row& row : rows) {
    const SaveDecision decision = decideSave(row.form, known, never);
    EXPECT_EQ(decision.step, row.step) << row.what;
    EXPECT_EQ(decision.unencrypted, row.unencrypted) << row.what;
  }
  const SaveDecision asked =
      decideSave(loginSent("https://site.test/in", "https://site.test/in", "https://login.site.test/go", "bert", "b"),
                 known, never);
  EXPECT_EQ(asked.login.origin, "https://site.test");
  EXPECT_EQ(asked.login.action, "https://login.site.test");
  EXPECT_EQ(asked.login.user, "bert");
  EXPECT_EQ(asked.login.password, "b");
  EXPECT_EQ(asked.login.userField, "login");
  EXPECT_EQ(asked.login.passwordField, "secret");
}

TEST(LoginForms, FillsOnlyTheSameOriginOverHttps) {
  struct Row {
    const char* page;
    const char* frame;
    const char* action;
    bool fill;
  };
  const Row rows[] = {
      {"https://site.test/in", "https://site.test/in", "https://site.test/go", true},
      {"https://site.test/in", "https://site.test/in", "", true},
      {"https://site.test/in", "https://site.test/frame", "/go", false},  // not a full address
      {"https://site.test/in", "https://other.test/in", "https://other.test/go", false},
      {"https://site.test/in", "https://site.test:444/in", "https://site.test:444/go", false},
      {"https://site.test/in", "https://site.test/in", "https://evil.test/steal", false},
      {"https://site.test/in", "https://site.test/in", "http://site.test/go", false},
      {"http://site.test/in", "http://site.test/in", "http://site.test/go", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(mayFill(row.page, row.frame, row.action), row.fill) << row.page << " " << row.frame << " " << row.action;
}

TEST(LoginForms, TheMostRecentlyUsedLoginComesFirst) {
  const std::vector<SavedLogin> logins = {{"o", "o", "old", "", "", "1", 100},
                                          {"o", "o", "newest", "", "", "2", 300},
                                          {"o", "o", "middle", "", "", "3", 200}};
  const auto ordered = fillOrder(logins);
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0].user, "newest");
  EXPECT_EQ(ordered[1].user, "middle");
  EXPECT_EQ(ordered[2].user, "old");
}

}  // namespace
}  // namespace velmora::html
