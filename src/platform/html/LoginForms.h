#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/secrets/FormPasswords.h"

namespace velmora::html {

// A web origin as "scheme://host" with ":port" when the port is not the scheme's own; empty for an
// address that has none (about:, data:, a file). Scheme and host are compared without case, so
// they are given in lower case; two origins are the same only when these texts are equal.
std::string originOf(const std::string& address);
// The host of an origin, as the user knows it.
std::string hostOfOrigin(const std::string& origin);

// One field of a form as the page's process reports it, in the form's order.
struct FormField {
  std::string type;  // the input's type, in lower case ("text", "email", "password", ...)
  std::string name;
  std::string value;
};

// Where a login sits in a form: the user field and the password worth keeping.
struct LoginShape {
  std::size_t userField = 0;
  std::size_t passwordField = 0;
};
// A login form has one password field with a user field before it. A form with two or three password
// fields (signing up, changing a password) keeps the new one: with two, the second when they differ
// (old and new) and either when they agree (new and again); with three, the second (old, new,
// again). Anything else is no login.
std::optional<LoginShape> loginShape(const std::vector<FormField>& fields);

using SavedLogin = secrets::FormLogin;

// A form sent by a page, with what the page's process saw of it.
struct SentForm {
  std::string pageAddress;
  std::string frameAddress;
  std::string actionAddress;
  std::vector<FormField> fields;
};

// What to do about a sent login.
enum class SaveStep {
  Nothing,  // not a login, a frame of another origin, or a site the user said never for
  Ask,      // a user not known for the site
  Update,   // a known user with another password
  Used,     // a known user with the password kept: it is the most recently used now
};
struct SaveDecision {
  SaveStep step = SaveStep::Nothing;
  SavedLogin login;  // the login as it would be kept
  bool unencrypted = false;  // the page came over plain HTTP
};
// Decides on a sent form against the logins kept for its page's origin and the origins the user
// said never for.
SaveDecision decideSave(const SentForm& form, const std::vector<SavedLogin>& known,
                        const std::set<std::string>& never);

// Whether a login form may be filled by itself: in a frame of the page's own origin, on a page that
// came over HTTPS, with the form's action going to that origin too.
bool mayFill(const std::string& pageAddress, const std::string& frameAddress, const std::string& actionAddress);
// The logins of a site in the order they are offered: the most recently used first.
std::vector<SavedLogin> fillOrder(std::vector<SavedLogin> logins);

}  // namespace velmora::html
