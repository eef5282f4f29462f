/*
 * Parses addresses into lower-case http or https origins and picks the user and password fields
 * out of a sent form. decideSave combines both to judge a sent login against the kept ones.
 * mayFill allows filling only on an HTTPS page whose frame and action share its origin, and
 * fillOrder sorts kept logins for offering. Every function reads only its arguments and holds no
 * state.
 */
#include "platform/html/LoginForms.h"

#include <algorithm>
#include <cctype>

namespace velmora::html {

namespace {

// Lowers a copy byte by byte through unsigned char, so bytes above 127 reach tolower as
// non-negative values.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Everything before the first colon; origins built by originOf always hold "://", so this gives
// "http" or "https".
std::string schemeOfOrigin(const std::string& origin) { return origin.substr(0, origin.find(':')); }

// A field a user name is typed into.
bool holdsUser(const FormField& field) {
  return field.type.empty() || field.type == "text" || field.type == "email" || field.type == "tel";
}

}  // namespace

std::string originOf(const std::string& address) {
  const auto colon = address.find(':');
  // Needs a nonempty scheme followed by "//", so "mailto:x" or ":foo" give the empty origin.
  if (colon == std::string::npos || colon == 0 || address.compare(colon + 1, 2, "//") != 0) return {};
  const std::string scheme = lower(address.substr(0, colon));
  if (scheme != "http" && scheme != "https") return {};
  const auto start = colon + 3;
  // The authority ends at the first "/", "?" or "#" after "//"; with none, npos minus start still
  // reaches past the end, so substr keeps the rest.
  std::string authority = address.substr(start, address.find_first_of("/?#", start) - start);
  // Whatever stands before the last "@" is the user's information, never part of the origin.
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::string host = authority;
  std::string port;
  // A colon is the port separator only after the last "]": "[::1]:8080" gives host "[::1]" and
  // port "8080", while "[::1]" has no port.
  const auto bracket = authority.rfind(']');
  if (const auto portColon = authority.rfind(':');
      portColon != std::string::npos && (bracket == std::string::npos || portColon > bracket)) {
    host = authority.substr(0, portColon);
    port = authority.substr(portColon + 1);
    // A bare trailing colon leaves an empty port and is accepted; any non-digit makes the origin
    // empty.
    if (!port.empty() && !allDigits(port)) return {};
  }
  if (host.empty() || host == "[]") return {};
  // Strips leading zeros but keeps one digit: "0080" becomes "80" and "000" becomes "0"; for an
  // empty port the bound wraps to npos and nothing is erased.
  port.erase(0, std::min(port.find_first_not_of('0'), port.size() - 1));
  if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port.clear();
  return scheme + "://" + lower(host) + (port.empty() ? "" : ":" + port);
}

std::string hostOfOrigin(const std::string& origin) {
  const auto start = origin.find("://");
  if (start == std::string::npos) return {};
  std::string authority = origin.substr(start + 3);
  const auto bracket = authority.rfind(']');
  if (const auto portColon = authority.rfind(':');
      portColon != std::string::npos && (bracket == std::string::npos || portColon > bracket))
    authority.erase(portColon);
  return authority;
}

std::optional<LoginShape> loginShape(const std::vector<FormField>& fields) {
  std::vector<std::size_t> passwords;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].type == "password") passwords.push_back(i);
  // No password field, or more than three, is no login.
  if (passwords.empty() || passwords.size() > 3) return std::nullopt;
  // The user field is the last one a name is typed into before the first password.
  std::optional<std::size_t> user;
  // Only fields before the first password are scanned, and a later match overwrites an earlier
  // one.
  for (std::size_t i = 0; i < passwords.front(); ++i)
    if (holdsUser(fields[i])) user = i;
  if (!user) return std::nullopt;
  std::size_t kept = passwords.front();
  // Passwords "old" and "new" keep the second field; "new" and "new" keep the first, which holds
  // the same value.
  if (passwords.size() == 2 && fields[passwords[0]].value != fields[passwords[1]].value) kept = passwords[1];
  if (passwords.size() == 3) kept = passwords[1];
  return LoginShape{*user, kept};
}

SaveDecision decideSave(const SentForm& form, const std::vector<SavedLogin>& known,
                        const std::set<std::string>& never) {
  SaveDecision decision;
  const std::optional<LoginShape> shape = loginShape(form.fields);
  const std::string origin = originOf(form.pageAddress);
  if (!shape || origin.empty() || originOf(form.frameAddress) != origin || never.contains(origin)) return decision;
  const FormField& user = form.fields[shape->userField];
  const FormField& password = form.fields[shape->passwordField];
  // A blank user or password leaves the step at Nothing.
  if (user.value.empty() || password.value.empty()) return decision;
  const std::string action = originOf(form.actionAddress);
  // With no usable action origin (none given, or not http or https) the page's origin stands in.
  decision.login = SavedLogin{origin, action.empty() ? origin : action, user.value, user.name, password.name,
                              password.value};
  decision.unencrypted = schemeOfOrigin(origin) == "http";
  const auto same = std::find_if(known.begin(), known.end(),
                                 [&](const SavedLogin& k) { return k.origin == origin && k.user == user.value; });
  if (same == known.end())
    decision.step = SaveStep::Ask;
  else
    decision.step = same->password == password.value ? SaveStep::Used : SaveStep::Update;
  return decision;
}

bool mayFill(const std::string& pageAddress, const std::string& frameAddress, const std::string& actionAddress) {
  const std::string origin = originOf(pageAddress);
  // An unparseable page address, a page that is not HTTPS, or a frame of another origin refuses
  // filling.
  if (origin.empty() || schemeOfOrigin(origin) != "https" || originOf(frameAddress) != origin) return false;
  // A form without an action sends to its own page.
  return actionAddress.empty() || originOf(actionAddress) == origin;
}

std::vector<SavedLogin> fillOrder(std::vector<SavedLogin> logins) {
  std::stable_sort(logins.begin(), logins.end(),
                   [](const SavedLogin& a, const SavedLogin& b) { return a.used > b.used; });
  return logins;
}

}  // namespace velmora::html
