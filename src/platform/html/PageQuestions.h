#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace velmora::html {

// Why a site's certificate was not trusted; a certificate may have several faults at once.
enum class CertificateFault {
  UnknownIssuer,   // signed by no authority the system trusts (or by itself)
  WrongHost,       // made out for another host
  NotYetValid,
  Expired,
  Revoked,
  InsecureAlgorithm,
  Other,           // a fault the TLS library named no further
};

// What the user must know of a certificate that the view could not trust for the page it loads.
struct CertificateProblem {
  std::string host;
  std::vector<CertificateFault> faults;
  std::string subject;  // the certificate's distinguished names, as the certificate gives them
  std::string issuer;
  std::int64_t validFrom = 0;   // seconds since 1970 (UTC); 0 when unknown
  std::int64_t validUntil = 0;
  std::string sha256;  // the fingerprint of the whole certificate: upper-case hex pairs with colons
  // A revoked certificate or one with an insecure algorithm is only explained, never let through.
  bool mayConnectAnyway = true;
};

// What a page may ask to use.
enum class Permission {
  Location,
  Notifications,
  Camera,
  Microphone,
  CameraAndMicrophone,
  Screen,              // sharing the screen or a window
  ProtectedContent,    // playing media that a key system protects
  Clipboard,           // reading what was copied
  SiteData,            // a framed site's own cookies and stored data, beside this site
  DeviceList,          // which cameras and microphones there are; follows the answer for them
};

// A page's request. `site` is the page's origin (scheme, host and port), the unit that an answer
// holds for; `host` names it to the user.
struct PermissionRequest {
  std::string site;
  std::string host;
  Permission kind = Permission::Location;
  std::string otherHost;  // SiteData: the framed site whose data is asked for
};

// Going back, forward or reloading would send a form's data again, to this address.
struct FormResend {
  std::string address;
};

// A link the view leaves to another program: a mailto: link, or one whose scheme the view does not
// load itself (tel:, magnet:, an application's own). The page stays whatever the answer.
struct LinkForOtherProgram {
  std::string address;
};

// The page's process has stopped answering (a script that runs on and on): the user may wait for it
// or end it. Waiting is the safe answer, no.
struct PageNotAnswering {
  std::string host;  // the page's host, or its whole address when it has none
};

// A login that a form of the page sent, which the user may have kept in the desktop's keyring: a
// user not known for the site, or a known user's new password (`update`). Besides yes and no the
// user may answer never for this site, which `never` records; the question's answer is then no.
struct SavingPassword {
  std::string host;
  std::string user;
  bool update = false;
  bool unencrypted = false;  // the page came over plain HTTP
  std::function<void()> never;
};

// One question a page puts to the user. A new kind joins here, in the desk's policy and in the
// program's answers.
using PageQuestion =
    std::variant<CertificateProblem, PermissionRequest, FormResend, LinkForOtherProgram, PageNotAnswering,
                 SavingPassword>;

}  // namespace velmora::html
