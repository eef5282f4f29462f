#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace velmora::siteinfo {

// What the site information window reads of the main window, afresh at every step that uses it.
class PageSource {
 public:
  virtual ~PageSource() = default;
  // The text of the main window's address box.
  virtual std::string enteredAddress() = 0;
  virtual std::string pageTitle() = 0;
  virtual std::string pageLocation() = 0;
  virtual bool viewShown() = 0;
  // Whether the page came over an encrypted connection.
  virtual bool pageEncrypted() = 0;
  // Content blocking of the page shown: whether the program filters at all, whether it filters the
  // page's site, the user's switch for that site, and how many of the page's requests were refused.
  virtual bool blockingAvailable() = 0;
  virtual bool blockingOn() = 0;
  virtual void setBlockingOn(bool on) = 0;
  // Empty when the run does not count them.
  virtual std::optional<std::size_t> blockedRequests() = 0;
  // How many logins are kept for the shown page's site, answered later; nothing when they cannot be
  // counted (no site, no keyring, a run that keeps none).
  virtual void countSavedLogins(std::function<void(std::optional<std::size_t>)> done) = 0;
  // Forgets every login kept for the shown page's site; answers whether that worked.
  virtual void forgetSavedLogins(std::function<void(bool)> done) = 0;
};

}  // namespace velmora::siteinfo
